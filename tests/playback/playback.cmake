# The playback graph's own filters and our DirectShow base, in real Wine graphs. Tests that play into the
# session's null sink (and those that record it) take the "null_sink" lock.
velkin_test(playback_graph_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/graph_sound_test.cpp
  LIBS velkin_player_filters velkin_sound_check)
set_tests_properties(playback_graph_sound_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(playback_check_bytes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/check_bytes_test.cpp
  LIBS velkin_player_filters)
velkin_test(playback_mem_source_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mem_source_test.cpp
  LIBS velkin_player_filters)
velkin_test(playback_pre_volume_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pre_volume_test.cpp
  LIBS velkin_player_filters)
velkin_test(playback_ch_div_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ch_div_filter_test.cpp
  LIBS velkin_player_filters velkin_sound_check)
set_tests_properties(playback_ch_div_filter_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(playback_duration_probe_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/duration_probe_test.cpp
  LIBS velkin_player_filters)
velkin_test(playback_dshow_base_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dshow_base_test.cpp
  LIBS velkin_dshow_base)
velkin_test(playback_sound_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_check_test.cpp
  LIBS velkin_sound_check)
