# The real main program, or a main window's player view, with the real playback and renderer programs,
# playing into the session's null sink.
velkin_test(player_program_gapless_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_program_gapless_test.cpp
  LIBS velkin_sound_check ole32 uuid
  DEPENDS velkin_player_x86 velkin_player_player velkin_player_wasapi_renderer velkin_player_saver
          velkin_player_susie_host TIMEOUT 240)
# It measures the gap between two items to the sample. In full runs it failed both tries late in the run,
# first among other tests and then alone at the end (the join; the first item of the other-rate case cut
# ~0.1 s short), while in a fresh session it passes, also beside another heavy program. Its cost puts it
# first, in a session no other test has used yet. Why a used session breaks it is not known yet.
set_tests_properties(player_program_gapless_test PROPERTIES RESOURCE_LOCK "null_sink;desktop_input" COST 100000)
# A main window's player view with the real playback program and its renderer; the pane's screenshots.
velkin_test(player_view_real_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_view_real_test.cpp
  LIBS velkin_main_window_test_support velkin_player_client_test_support velkin_resources velkin_renderer_protocol
       velkin_ui_test_support velkin_sound_check
  DEPENDS velkin_player_player velkin_player_wasapi_renderer TIMEOUT 240)
set_tests_properties(player_view_real_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;null_sink")
