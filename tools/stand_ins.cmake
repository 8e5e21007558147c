# Stand-in programs that tests start in place of a real peer or to drive a code path in a process
# of its own.
velkin_program(trace_probe GUI stand_ins/trace_probe.cpp)
target_link_libraries(trace_probe PRIVATE velkin_base)
velkin_program(async_misuse_probe GUI stand_ins/async_misuse_probe.cpp)
target_link_libraries(async_misuse_probe PRIVATE velkin_core)
velkin_program(ui_probe GUI stand_ins/ui_probe.cpp)
target_link_libraries(ui_probe PRIVATE velkin_ui_widgets velkin_resources)
velkin_program(child_probe GUI stand_ins/child_probe.cpp)
target_link_libraries(child_probe PRIVATE velkin_child)
velkin_program(filesys_probe GUI stand_ins/filesys_probe.cpp)
target_link_libraries(filesys_probe PRIVATE velkin_filesys velkin_resources)
velkin_program(player_probe GUI stand_ins/player_probe.cpp)
target_link_libraries(player_probe PRIVATE velkin_player)
# A null video renderer the playback tests put in place of the Enhanced Video Renderer, whose frames
# Wine's 64-bit build cannot present (test builds only).
if(VELKIN_TESTS)
  add_library(null_video SHARED stand_ins/null_video/null_video.cpp stand_ins/null_video/null_video.def
    ${PROJECT_SOURCE_DIR}/playback/player/evr_ids.cpp)
  set_target_properties(null_video PROPERTIES PREFIX "" OUTPUT_NAME null_video)
  target_link_libraries(null_video PRIVATE velkin_dshow_base mfuuid strmiids ole32 uuid)
endif()
