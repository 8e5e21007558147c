# The playlist pane and its view.
add_library(velkin_playlist STATIC playlist/playlist_window.cpp)
target_link_libraries(velkin_playlist PUBLIC velkin_ui_widgets velkin_filesys)
