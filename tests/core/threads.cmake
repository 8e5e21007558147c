velkin_test(thread_pool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_pool_test.cpp LIBS velkin_threads)
velkin_test(sort_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sort_test.cpp LIBS velkin_threads shlwapi)
