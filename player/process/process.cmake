# The main program's end of the player pipe: one playback process per played item; may include player/ and
# core/.
add_library(velkin_player_view STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cleanup_tasktray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_life.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_poll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_requests.cpp
)
target_link_libraries(velkin_player_view PUBLIC velkin_async velkin_settings velkin_player_protocol
  velkin_pipe_server winmm)
