# The playlist pane and its view: rows and scrolling, painting, input, selection and renaming, the item
# actions, searches, the icon loader threads, drag and drop, the tool strip and the item properties dialog.
add_library(velkin_playlist STATIC
  playlist/playlist_drop.cpp
  playlist/playlist_icon_threads.cpp
  playlist/playlist_links.cpp
  playlist/playlist_prop_window.cpp
  playlist/playlist_tool_window.cpp
  playlist/playlist_view.cpp
  playlist/playlist_view_actions.cpp
  playlist/playlist_view_input.cpp
  playlist/playlist_view_paint.cpp
  playlist/playlist_view_rows.cpp
  playlist/playlist_view_search.cpp
  playlist/playlist_view_select.cpp
  playlist/playlist_window.cpp
)
target_link_libraries(velkin_playlist PUBLIC velkin_ui_device velkin_ui_widgets velkin_ui_dnd velkin_filesys comctl32 shlwapi imm32 msimg32)
