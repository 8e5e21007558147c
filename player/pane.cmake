# The player pane of a main window: its menu bar, view and tool strip, and which paths the player
# leaves alone. The view is the type the playback processes' library declares.
add_library(velkin_player_pane STATIC player_ignore.cpp player_outputs.cpp player_window.cpp)
target_link_libraries(velkin_player_pane PUBLIC velkin_player_view velkin_ui_widgets velkin_ui_dnd velkin_filesys
  velkin_settings velkin_output_names velkin_async)
