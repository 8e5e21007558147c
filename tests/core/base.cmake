velkin_test(base_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/base_test.cpp LIBS velkin_base)
# The import guards of the test support library (window calls, exceptions through system frames), which
# every test program links.
velkin_test(window_thread_guard_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_thread_guard_test.cpp LIBS velkin_base)
velkin_test(system_frame_guard_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_frame_guard_test.cpp LIBS velkin_base)
