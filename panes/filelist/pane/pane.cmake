# The file-list pane: its frame, menus, commands, tool strip, column header and context menu; may include
# panes/, navigation/, ui/, filesys/ and core/.
target_sources(velkin_filelist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filelist_column_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_column_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_column_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_menu_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_menu_props.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_menu_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/context_menu_shell.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_context_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_tool_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_window_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_window_menus.cpp
)
