velkin_test(base_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_test.cpp LIBS velkin_base)
