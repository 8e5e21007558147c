velkin_test(async_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/async_test.cpp LIBS velkin_core)
