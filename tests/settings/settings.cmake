# Tests of the settings window and its panes. They focus, capture the screen, stand in for the overlay's
# control window and write the settings of the default application name: they take those locks.
velkin_test(settings_window_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_window_test.cpp ${CMAKE_CURRENT_LIST_DIR}/general_panes_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/key_pane_test.cpp ${CMAKE_CURRENT_LIST_DIR}/settings_screenshot_test.cpp
            LIBS velkin_config_window velkin_ui_widget_test_support velkin_resources)
set_tests_properties(settings_window_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;overlay_window")
# The real program in a sandbox; it may start the overlay process.
velkin_test(settings_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_program_test.cpp
            DEPENDS velkin_player_x86 TIMEOUT 300)
set_tests_properties(settings_program_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The channel-divider profile page and profile editor, in a per-user folder of their own. They focus,
# stand in for the overlay's control window and list the null sinks' endpoints. One of its tests runs
# again, alone, with a sound client that reaches no server.
velkin_test(ch_div_profile_test ALONE
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_pane_test.cpp ${CMAKE_CURRENT_LIST_DIR}/profile_editor_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/profile_screenshot_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/profile_test_support.cpp
            LIBS velkin_config_window velkin_player_pane velkin_ui_widget_test_support
                 velkin_loop_test_support velkin_resources)
set_tests_properties(ch_div_profile_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The profile editor's edit cycle, level meter and response analyzer (checked against the crossover DSP).
velkin_test(ch_div_profile_edit_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_edit_test.cpp ${CMAKE_CURRENT_LIST_DIR}/profile_analyzer_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/profile_test_support.cpp
            LIBS velkin_config_window velkin_player_pane velkin_dsp velkin_ui_widget_test_support
                 velkin_loop_test_support velkin_resources)
set_tests_properties(ch_div_profile_edit_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
add_test(NAME ch_div_profile_no_sound_server_test
         COMMAND ch_div_profile_test --gtest_color=no --gtest_filter=output_names_test.without_a_sound_server*)
set_tests_properties(ch_div_profile_no_sound_server_test PROPERTIES TIMEOUT 60
                     ENVIRONMENT "VELKIN_NO_SOUND_SERVER=1;PULSE_SERVER=unix:/nonexistent/velkin_no_sound_server")
# The store managers on a sandbox folder and the process's own stores (restored afterwards), and the
# number pages and the external command page.
velkin_test(settings_manager_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/manager_panes_test.cpp ${CMAKE_CURRENT_LIST_DIR}/number_panes_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/command_pane_test.cpp
            LIBS velkin_config_window velkin_ui_widget_test_support velkin_resources)
set_tests_properties(settings_manager_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;overlay_window")
# The pin manager with real folder trees in a sandbox folder.
velkin_test(settings_pin_manager_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pin_manager_test.cpp
            LIBS velkin_config_window velkin_tree_test_support velkin_resources)
# The bookmark manager with a live viewer on generated pictures.
velkin_test(settings_bookmark_manager_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookmark_manager_test.cpp
            LIBS velkin_config_window velkin_viewer_open_test_support velkin_resources dxgi d3d11 winmm)
# The player's and the plug-ins' pages: time-outs, full screen, extension lists, filter profiles, audio
# output and the plug-in order.
velkin_test(settings_player_panes_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_panes_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/audio_pane_test.cpp ${CMAKE_CURRENT_LIST_DIR}/susie_order_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/ds_filter_panes_test.cpp
            LIBS velkin_config_window velkin_ui_widget_test_support velkin_test_support velkin_resources strmiids
            DEPENDS velkin_player_susie_host tiny_picture TIMEOUT 180)
set_tests_properties(settings_player_panes_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;overlay_window")
add_test(NAME settings_audio_pane_no_sound_server_test
         COMMAND settings_player_panes_test --gtest_color=no --gtest_filter=audio_pane_no_sound_server_test.*)
set_tests_properties(settings_audio_pane_no_sound_server_test PROPERTIES TIMEOUT 60
                     ENVIRONMENT "VELKIN_NO_SOUND_SERVER=1;PULSE_SERVER=unix:/nonexistent/velkin_no_sound_server")
# The settings window of a real main window following the profile folder through the shell's
# notifications; the main windows use the default application name.
velkin_test(settings_profile_folder_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_folder_test.cpp
            LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(settings_profile_folder_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
