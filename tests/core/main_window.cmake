# Main windows: the arithmetic on its own; the windows in test programs on their own loops (they show
# and activate top-level windows and make the application window under the default application name);
# and the real program closed at its last window.
velkin_test(main_window_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_rules_test.cpp
  LIBS velkin_main_window)
add_library(velkin_main_window_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/main_window_support.cpp)
target_link_libraries(velkin_main_window_test_support PUBLIC velkin_main_window velkin_test_support gtest)
velkin_test(main_window_lifetime_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_lifetime_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(main_window_lifetime_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_program_test.cpp
  DEPENDS velkin_player_x86 TIMEOUT 180)
set_tests_properties(main_window_program_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(main_window_open_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_open_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(main_window_open_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_layout_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_layout_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_commands_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_commands_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_shortcuts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_shortcuts_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_shortcuts_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_busy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_busy_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_busy_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_exit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_exit_test.cpp
  DEPENDS velkin_player_x86 TIMEOUT 180)
# The real program starts the overlay process, whose control window has one fixed name.
set_tests_properties(main_window_exit_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
