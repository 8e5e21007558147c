# The playback process: the process frame, the command loop and commands, the sessions with their
# graphs and the WASAPI audio renderer filter with its renderer connection, in a library (so that tests reach the sessions in-process), and the program around it.
add_library(velkin_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/command_loop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands_graph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/commands_video.cpp
  ${CMAKE_CURRENT_LIST_DIR}/evr_ids.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_pipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/position_math.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_build.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_filters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_position.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/advise_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/renderer_connection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/renderer_pumps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/renderer_requests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/volume_level.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/wasapi_audio_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/wasapi_filter_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wasapi/wasapi_volume_clock.cpp
)
target_link_libraries(velkin_player PUBLIC velkin_player_filters velkin_player_protocol velkin_renderer_protocol velkin_child
  velkin_profile
  velkin_base comctl32 mfplat mfuuid strmiids oleaut32 ole32 uuid)
velkin_program(velkin_player_player GUI ${CMAKE_CURRENT_LIST_DIR}/player_main.cpp)
target_link_libraries(velkin_player_player PRIVATE velkin_player)
