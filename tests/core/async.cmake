velkin_test(async_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/async_test.cpp ${CMAKE_CURRENT_LIST_DIR}/async_pool_test.cpp
            LIBS velkin_core)
# Opening the desktop builds the file system, which loads its icons from the program's own resources.
velkin_test(app_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_window_test.cpp LIBS velkin_core velkin_resources
  DEPENDS velkin_player_x86 TIMEOUT 180)
# Both make the application window under the default application name, as the main program does in
# some cases of the start-up tests: one of them at a time, or a quit meant for one reaches another.
set_tests_properties(async_test app_window_test PROPERTIES RESOURCE_LOCK default_app_name)
velkin_test(splash_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/splash_test.cpp LIBS velkin_core)
velkin_test(explorer_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/explorer_window_test.cpp LIBS velkin_core)
velkin_test(async_misuse_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/async_misuse_test.cpp LIBS velkin_core
  DEPENDS async_misuse_probe TIMEOUT 180)
# These show windows that Wine activates (top-level windows, the fatal-error report, and the splash, whose
# WS_EX_NOACTIVATE Wine 8 does not honour at creation): they would take the activation from the tests that
# need it, so they share the desktop-input lock (appended: a second setting would replace the first lock).
set_property(TEST app_window_test splash_test explorer_window_test async_misuse_test
  APPEND PROPERTY RESOURCE_LOCK desktop_input)
# The overlay watchdog's test looks for the overlay's control window, whose name is fixed.
set_property(TEST app_window_test APPEND PROPERTY RESOURCE_LOCK overlay_window)
