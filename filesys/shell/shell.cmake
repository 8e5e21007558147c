# Shell listings and changes: children of folders, change notifications, shell file operations, icons,
# external commands; may include filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/change_notify_overlays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_notify_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/children.cpp
  ${CMAKE_CURRENT_LIST_DIR}/children_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ex_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gc_result.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sh_file_operation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shell_change.cpp
)
