# Main windows: the arithmetic on its own; the windows in test programs on their own loops (they show
# and activate top-level windows and make the application window under the default application name);
# and the real program closed at its last window.
velkin_test(main_window_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_rules_test.cpp
  LIBS velkin_main_window)
# The small windows on threads of their own, without a main window.
velkin_test(thread_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thread_window_test.cpp LIBS velkin_main_window)
add_library(velkin_main_window_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/main_window_support.cpp)
target_link_libraries(velkin_main_window_test_support PUBLIC velkin_main_window velkin_loop_test_support gtest)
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
  LIBS velkin_main_window_test_support velkin_ui_widget_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_layout_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_commands_test.cpp
  LIBS velkin_main_window_test_support velkin_ui_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_commands_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_shortcuts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_shortcuts_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_shortcuts_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_links_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_links_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_links_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_busy_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_busy_test.cpp
  LIBS velkin_main_window_test_support velkin_resources TIMEOUT 240)
set_tests_properties(main_window_busy_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
velkin_test(main_window_exit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_exit_test.cpp
  DEPENDS velkin_player_x86 TIMEOUT 180)
# The real program starts the overlay process, whose control window has one fixed name.
set_tests_properties(main_window_exit_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The walk through the real program as a person uses it, on a folder of pictures, an archive, sounds
# and subfolders that the fixture generator writes before it; the program starts its overlay process and
# plays into the session's null sink. Its screenshots are left beside the test (walk_*.bmp).
add_test(NAME main_program_walk_tree
         COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/make_fixture_tree.py ${CMAKE_CURRENT_BINARY_DIR}/walk_tree)
set_tests_properties(main_program_walk_tree PROPERTIES FIXTURES_SETUP walk_tree TIMEOUT 60)
velkin_test(main_program_walk_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_walk_test.cpp
  LIBS velkin_sound_check velkin_ui_test_support velkin_dnd_test_support
  DEPENDS velkin_player_x86 velkin_player_player velkin_player_wasapi_renderer velkin_player_saver
          velkin_player_susie_host velkin_player_dot_net_host TIMEOUT 300)
target_compile_definitions(main_program_walk_test PRIVATE VELKIN_WALK_TREE="${CMAKE_CURRENT_BINARY_DIR}/walk_tree")
set_tests_properties(main_program_walk_test PROPERTIES FIXTURES_REQUIRED walk_tree
                     RESOURCE_LOCK "desktop_input;overlay_window;null_sink")
# The real program ended by closing its windows and by the exit command, on files of the walk's folder.
velkin_test(main_program_close_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_close_test.cpp
  DEPENDS velkin_player_x86 velkin_player_saver velkin_player_susie_host velkin_player_moving_hatch
          velkin_player_player velkin_player_wasapi_renderer velkin_player_dot_net_host velkin_player_ch_div
  TIMEOUT 600)
target_compile_definitions(main_program_close_test PRIVATE VELKIN_WALK_TREE="${CMAKE_CURRENT_BINARY_DIR}/walk_tree")
set_tests_properties(main_program_close_test PROPERTIES FIXTURES_REQUIRED walk_tree
                     RESOURCE_LOCK "desktop_input;overlay_window")
# The real program's temporary folder after each way it ends, with the stand-in archive plug-in.
velkin_test(main_program_temp_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_temp_test.cpp
  LIBS velkin_archive_test_support velkin_resources
  DEPENDS velkin_player_x86 velkin_player_saver velkin_player_susie_host tiny_archive TIMEOUT 300)
set_tests_properties(main_program_temp_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# A playlist row the playback program refuses, opened in the viewer instead by a real main window; the
# viewer decodes through the test's own plug-in hosts.
velkin_test(main_window_fallback_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_fallback_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_sandbox_client_test_support
       velkin_picture_files velkin_resources
  DEPENDS player_stand_in velkin_player_susie_host TIMEOUT 240)
set_tests_properties(main_window_fallback_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
# The real program told of the session's end as Windows tells it, then ended at once with its helpers.
velkin_test(main_program_session_end_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_session_end_test.cpp
  DEPENDS velkin_player_x86 velkin_player_saver velkin_player_susie_host TIMEOUT 300)
set_tests_properties(main_program_session_end_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The README's run command (tools/run_built.sh, what tools/run_main.sh runs after its build) with a
# playlist edit and a close by the caption's close box, twice, each run in a Wine session of its own on
# the test's display; the driver uses the program from inside the run's session.
velkin_program(run_main_driver CONSOLE ${CMAKE_CURRENT_LIST_DIR}/run_main_driver.cpp)
target_link_libraries(run_main_driver PRIVATE velkin_test_support)
add_test(NAME run_main_end_test
         COMMAND ${PROJECT_SOURCE_DIR}/tools/wine_test.sh bash ${PROJECT_SOURCE_DIR}/tests/core/scripts/run_main_end_test.sh
                 ${PROJECT_SOURCE_DIR} $<TARGET_FILE_DIR:run_main_driver> ${CMAKE_CURRENT_BINARY_DIR}/run_main_end)
set_tests_properties(run_main_end_test PROPERTIES RESOURCE_LOCK desktop_input TIMEOUT 300)
# The real program with a helper program that cannot start: the playback program gone or its pipe name
# held by another program, and the plug-in host gone.
velkin_test(main_program_helper_start_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_helper_start_test.cpp
  DEPENDS velkin_player_x86 velkin_player_saver velkin_player_susie_host velkin_player_player
          velkin_player_wasapi_renderer TIMEOUT 300)
target_compile_definitions(main_program_helper_start_test PRIVATE VELKIN_WALK_TREE="${CMAKE_CURRENT_BINARY_DIR}/walk_tree")
set_tests_properties(main_program_helper_start_test PROPERTIES FIXTURES_REQUIRED walk_tree RESOURCE_LOCK desktop_input)
# The real program's window classes, read inside it by the class probe.
velkin_test(main_program_classes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_classes_test.cpp
  DEPENDS velkin_player_x86 velkin_player_saver velkin_player_susie_host class_probe TIMEOUT 180)
set_tests_properties(main_program_classes_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The real program driven by real mouse and key input only, one gesture after another on a folder of
# pictures, a sub-folder, a sound and a ZIP (the walk's archive); it plays into the session's null sink.
velkin_test(main_program_gestures_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_program_gestures_test.cpp
  LIBS velkin_sound_check velkin_ui_test_support velkin_picture_files
  DEPENDS velkin_player_x86 velkin_player_player velkin_player_wasapi_renderer velkin_player_saver
          velkin_player_susie_host velkin_player_dot_net_host TIMEOUT 300)
target_compile_definitions(main_program_gestures_test PRIVATE VELKIN_WALK_TREE="${CMAKE_CURRENT_BINARY_DIR}/walk_tree")
set_tests_properties(main_program_gestures_test PROPERTIES FIXTURES_REQUIRED walk_tree
                     RESOURCE_LOCK "desktop_input;overlay_window;null_sink")
