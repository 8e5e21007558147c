# The player view: its parts on their own (stream groups, the notification-area sweep, ending a stale
# renderer), and a main window's view against the recording stand-in of the playback program.
velkin_test(player_view_parts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_view_parts_test.cpp
  LIBS velkin_player_pane DEPENDS renderer_decoy TIMEOUT 120)
velkin_test(player_view_start_test ALONE SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_view_start_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(player_view_start_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
add_test(NAME player_view_no_sound_server_test
         COMMAND player_view_start_test --gtest_color=no --gtest_filter=player_view_outputs.without_a_sound_server*)
set_tests_properties(player_view_no_sound_server_test PROPERTIES TIMEOUT 60
                     ENVIRONMENT "VELKIN_NO_SOUND_SERVER=1;PULSE_SERVER=unix:/nonexistent/velkin_no_sound_server")
velkin_test(player_view_walk_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_view_walk_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(player_view_walk_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
# The player pane: its parts on their own, and its requests against the recording stand-in.
velkin_test(player_pane_parts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_pane_parts_test.cpp
  LIBS velkin_player_pane TIMEOUT 60)
velkin_test(player_pane_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_pane_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources velkin_ui_test_support
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(player_pane_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
# The player view's thumbnail thread against a plug-in host pool of the test's own.
velkin_test(player_thumb_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_thumb_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_sandbox_client_test_support
       velkin_resources
  DEPENDS player_stand_in velkin_player_susie_host hang TIMEOUT 240)
set_tests_properties(player_thumb_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
# Closing a window whose player plays while another window stays open, its playback process stuck.
velkin_test(player_view_close_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_view_close_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources
  DEPENDS player_stand_in TIMEOUT 240)
set_tests_properties(player_view_close_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
