# The main program's end of the player pipe: one playback process per played item, started, driven
# and ended here. The player view extends this library.
add_library(velkin_player_view STATIC
  cleanup_tasktray.cpp
  process_io.cpp
  process_life.cpp
  process_lists.cpp
  process_poll.cpp
  process_queries.cpp
  process_requests.cpp
)
target_link_libraries(velkin_player_view PUBLIC velkin_async velkin_settings velkin_player_protocol
  velkin_pipe_server winmm)
