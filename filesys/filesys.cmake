# The file system object, item paths and the playlist tree. The saver link is the client that writes
# the playlist and the saved searches.
add_library(velkin_filesys STATIC
  disp_name.cpp
  filesys_t.cpp
  filesys_t_playlist.cpp
  filesys_t_saver.cpp
  filesys_t_state_files.cpp
  filesys_t_tls.cpp
  make_path.cpp
  path_keys.cpp
  path_split.cpp
  path_t.cpp
  path_t_queries.cpp
  path_t_record.cpp
  pl_item_t.cpp
  pl_item_t_marks.cpp
  pl_item_t_record.cpp
  pl_item_t_rows.cpp
  pl_item_t_save.cpp
  pl_item_t_shuffle.cpp
  pl_window_links.cpp
)
target_link_libraries(velkin_filesys PUBLIC velkin_base velkin_threads velkin_saver_link
  shell32 shlwapi ole32 comctl32 uuid windowscodecs)
