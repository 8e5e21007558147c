# The player pane of a main window: its menu bar, tool strip and the player view (openers, starts,
# preloads, outputs, filter profiles, streams, poll and playlist walks), and which paths the player
# leaves alone. The view is the type the playback processes' library declares.
add_library(velkin_player_pane STATIC
  ch_div_folder.cpp
  ds_graph_layout.cpp
  ds_graph_viewer.cpp
  load_thumb_thread.cpp
  player_drop.cpp
  player_ignore.cpp
  player_open.cpp
  player_outputs.cpp
  player_play.cpp
  player_poll.cpp
  player_preload.cpp
  player_renderer.cpp
  player_streams.cpp
  player_view.cpp
  player_view_window.cpp
  player_walk.cpp
  player_stream_names.cpp
  player_tool_mappings.cpp
  player_tool_window.cpp
  player_window.cpp
  player_window_commands.cpp
  player_window_menus.cpp
)
target_link_libraries(velkin_player_pane PUBLIC velkin_player_view velkin_ui_widgets velkin_ui_dnd velkin_filesys
  velkin_settings velkin_output_names velkin_async velkin_threads strmiids ole32 oleaut32 uuid imm32 winmm shlwapi)
