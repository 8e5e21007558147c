velkin_test(thread_pool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_pool_test.cpp LIBS velkin_threads)
velkin_test(sort_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sort_test.cpp LIBS velkin_threads shlwapi)
velkin_test(worker_thread_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_thread_test.cpp LIBS velkin_threads)
velkin_test(memory_mapped_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory_mapped_file_test.cpp LIBS velkin_threads)
