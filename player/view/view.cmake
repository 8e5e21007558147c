# The player view: openers, starts, preloads, the poll, outputs, streams, playlist walks and drops; may
# include player/ and the layers below.
target_sources(velkin_player_pane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keep_awake.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_thumb_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_ignore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_outputs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_play.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_poll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_preload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_renderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_view_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_walk.cpp
)
