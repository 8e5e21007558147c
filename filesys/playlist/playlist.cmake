# The playlist tree: its nodes, refreshes, queues, undoable commands, "<Playlist>" texts and the windows'
# links; may include filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filesys_t_playlist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_cmd_modes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_cmd_shuffle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_cmd_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_cmd_tree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_merge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_queues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_marks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_rows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_t_shuffle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_item_updates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pl_window_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/playlist_paths.cpp
)
