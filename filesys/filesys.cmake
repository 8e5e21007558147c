# The file system object, item paths and their resolution from texts, names and attributes, the network
# servers folder, the playlist tree with its refreshes, shell changes and undoable edits, shell file
# operations on the pool, listings of children, icons, the file cache and the Everything search client.
# The saver link is the client that writes the playlist and the saved searches; the plug-in host client
# extracts members and is held while shell changes are handled; the settings give the archive extensions
# to ignore and the change switch; async operations run the refreshes and wait for searches without
# holding up the UI thread.
add_library(velkin_filesys STATIC
  archive_children.cpp
  archive_expand.cpp
  archive_listing.cpp
  archive_members.cpp
  attributes.cpp
  binding.cpp
  change_notify_overlays.cpp
  change_notify_t.cpp
  children.cpp
  children_search.cpp
  children_shell.cpp
  disp_name.cpp
  ev_items.cpp
  everything_list.cpp
  everything_t.cpp
  everything_window.cpp
  ex_command.cpp
  member_copy.cpp
  ext_list.cpp
  extensions.cpp
  file_cache.cpp
  file_data.cpp
  file_info.cpp
  filesys_t.cpp
  filesys_t_playlist.cpp
  filesys_t_saver.cpp
  filesys_t_state_files.cpp
  filesys_t_tls.cpp
  filesys_t_windows.cpp
  format_path.cpp
  gc_result.cpp
  icons.cpp
  idl_cache.cpp
  known_folders.cpp
  links.cpp
  make_path.cpp
  make_path_fast.cpp
  network_folder.cpp
  path_keys.cpp
  path_split.cpp
  path_t.cpp
  path_t_queries.cpp
  path_t_record.cpp
  pl_cmd_modes.cpp
  pl_cmd_shuffle.cpp
  pl_cmd_steps.cpp
  pl_cmd_tree.cpp
  pl_item_merge.cpp
  pl_item_order.cpp
  pl_item_queues.cpp
  pl_item_t.cpp
  pl_item_t_marks.cpp
  pl_item_t_record.cpp
  pl_item_t_rows.cpp
  pl_item_t_save.cpp
  pl_item_t_shell.cpp
  pl_item_t_shuffle.cpp
  pl_item_updates.cpp
  picture_convert.cpp
  picture_wic.cpp
  pl_window_links.cpp
  playlist_paths.cpp
  real_paths.cpp
  rename_path.cpp
  sh_file_operation.cpp
  thumb_cache_file.cpp
  thumb_cache_t.cpp
  thumb_cache_t_entries.cpp
  thumb_bitmap.cpp
  thumbs.cpp
  shell_change.cpp
  view_links.cpp
)
target_link_libraries(velkin_filesys PUBLIC velkin_base velkin_threads velkin_async velkin_saver_link velkin_sandbox_client velkin_settings
  shell32 shlwapi ole32 oleaut32 comctl32 uuid windowscodecs netapi32 winmm gdi32)
