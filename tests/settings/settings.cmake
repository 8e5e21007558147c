# Tests of the settings window and its panes. They focus, capture the screen, stand in for the overlay's
# control window and write the settings of the default application name: they take those locks.
velkin_test(settings_window_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/general_panes_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/key_pane_test.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_screenshot_test.cpp
            LIBS velkin_config_window velkin_ui_widget_test_support velkin_resources)
set_tests_properties(settings_window_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;overlay_window")
# The real program in a sandbox; it may start the overlay process.
velkin_test(settings_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_program_test.cpp
            DEPENDS velkin_player_x86 TIMEOUT 180)
set_tests_properties(settings_program_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
