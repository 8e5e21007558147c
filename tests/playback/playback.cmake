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

# The playback process driven through its pipe by a test that plays the main program; reused by the tests
# of the renderer process, the renderer filter and the main program's playback client.
add_library(velkin_player_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/player_harness.cpp)
target_link_libraries(velkin_player_harness PUBLIC velkin_test_support velkin_player_protocol velkin_profile)
velkin_test(player_main_road_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_main_road_test.cpp
  LIBS velkin_player_harness velkin_sound_check DEPENDS velkin_player_player TIMEOUT 180)
set_tests_properties(player_main_road_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(player_graph_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_graph_test.cpp
  LIBS velkin_player_harness velkin_sound_check DEPENDS velkin_player_player TIMEOUT 180)
set_tests_properties(player_graph_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(player_end_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_end_test.cpp
  LIBS velkin_player_harness DEPENDS velkin_player_player player_probe TIMEOUT 180)
velkin_test(player_video_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_video_test.cpp
  LIBS velkin_player_harness velkin_sound_check DEPENDS velkin_player_player null_video TIMEOUT 180)
set_tests_properties(player_video_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(player_session_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_session_test.cpp
  LIBS velkin_player)
# The deliverable itself is the 32-bit build: check its image header on the host.
if(VELKIN_X86_BIN_DIR)
  add_test(NAME playback_process_is_a_32_bit_gui_program
    COMMAND ${CMAKE_COMMAND} -DEXE=${VELKIN_X86_BIN_DIR}/velkin_player_player.exe
            -P ${PROJECT_SOURCE_DIR}/tests/core/scripts/pe_header_check.cmake)
endif()

# The renderer process: the playback process's side of its channels (the harness) and an endpoint of the
# tests' own; reused by the tests of the renderer filter.
add_library(velkin_renderer_harness STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fake_endpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/renderer_harness.cpp)
target_link_libraries(velkin_renderer_harness PUBLIC velkin_player_harness velkin_renderer_protocol velkin_dsp ole32 uuid)
velkin_test(renderer_stages_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_stages_test.cpp
  LIBS velkin_wasapi_renderer velkin_renderer_harness)
velkin_test(renderer_device_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_device_test.cpp
  LIBS velkin_wasapi_renderer velkin_renderer_harness TIMEOUT 240)
velkin_test(renderer_process_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_process_test.cpp
  LIBS velkin_renderer_harness DEPENDS velkin_player_wasapi_renderer TIMEOUT 180)
set_tests_properties(renderer_process_test PROPERTIES RESOURCE_LOCK null_sink)  # its renderers play into it
velkin_test(renderer_sound_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_sound_test.cpp
  LIBS velkin_renderer_harness velkin_sound_check DEPENDS velkin_player_wasapi_renderer TIMEOUT 180)
set_tests_properties(renderer_sound_test PROPERTIES RESOURCE_LOCK null_sink)
if(VELKIN_X86_BIN_DIR)
  add_test(NAME renderer_process_is_a_32_bit_gui_program
    COMMAND ${CMAKE_COMMAND} -DEXE=${VELKIN_X86_BIN_DIR}/velkin_player_wasapi_renderer.exe
            -P ${PROJECT_SOURCE_DIR}/tests/core/scripts/pe_header_check.cmake)
endif()

# Programs that make the pipe names of the playback and renderer processes first get no answer from them.
velkin_test(playback_impostor_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/impostor_test.cpp
  LIBS velkin_renderer_harness DEPENDS velkin_player_player velkin_player_wasapi_renderer pipe_squatter TIMEOUT 180)
set_tests_properties(playback_impostor_test PROPERTIES RESOURCE_LOCK null_sink)  # its renderer plays into it

# The WASAPI audio renderer filter: its pieces in-process, and the playback process playing through the real
# renderer process it starts (with a stranger program for the pipes' client check).
velkin_test(wasapi_filter_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wasapi_filter_test.cpp
  LIBS velkin_player)
velkin_test(wasapi_player_test ALONE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/wasapi_player_test.cpp
  LIBS velkin_player_harness velkin_renderer_protocol velkin_sound_check
  DEPENDS velkin_player_player velkin_player_wasapi_renderer pipe_stranger TIMEOUT 300)
set_tests_properties(wasapi_player_test PROPERTIES RESOURCE_LOCK null_sink ENVIRONMENT "GTEST_FILTER=-*without_a_gap")
# The hand-over runs alone: a preloaded player paused late by a loaded machine has its first packets
# skipped by the renderer as late, which the recording would show as a gap.
add_test(NAME wasapi_gapless_test COMMAND wasapi_player_test --gtest_color=no --gtest_filter=*without_a_gap)
set_tests_properties(wasapi_gapless_test PROPERTIES RUN_SERIAL TRUE TIMEOUT 120 RESOURCE_LOCK null_sink)
