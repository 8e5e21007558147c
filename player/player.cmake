# The player pane of a main window (player/: view and pane add their sources here; process/ is the
# library of the playback processes' pipe that the view extends); may include player/, ui/, filesys/
# and core/.
add_library(velkin_player_pane STATIC)
target_link_libraries(velkin_player_pane PUBLIC velkin_player_view velkin_ui_widgets velkin_ui_dnd velkin_filesys
  velkin_settings velkin_output_names velkin_async velkin_threads strmiids ole32 oleaut32 uuid imm32 winmm shlwapi)
