# Stand-ins of the playback process's tests: a probe that crashes under the process's crash handling, and
# a null video renderer the tests put in place of the Enhanced Video Renderer, whose frames Wine's 64-bit
# build cannot present (test builds only).
velkin_program(player_probe GUI stand_ins/player_probe.cpp)
target_link_libraries(player_probe PRIVATE velkin_player)
if(VELKIN_TESTS)
  add_library(null_video SHARED stand_ins/null_video/null_video.cpp stand_ins/null_video/null_video.def
    ${PROJECT_SOURCE_DIR}/playback/player/evr_ids.cpp)
  set_target_properties(null_video PROPERTIES PREFIX "" OUTPUT_NAME null_video)
  target_link_libraries(null_video PRIVATE velkin_dshow_base mfuuid strmiids ole32 uuid)
endif()
# A program that opens a renderer channel's pipe before the renderer does, for the renderer connection's
# tests, and one that makes pipes before their rightful server does, for the impostor tests of the playback
# and renderer programs (test builds only).
if(VELKIN_TESTS)
  velkin_program(pipe_stranger CONSOLE stand_ins/pipe_stranger.cpp)
  velkin_program(pipe_squatter CONSOLE stand_ins/pipe_squatter.cpp)
endif()
