# The file-list view's input: mouse, keys, wheel, hit tests, rubber band, drag and drop, renaming and edit
# commands; may include panes/, navigation/, ui/, filesys/ and core/.
target_sources(velkin_filelist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filelist_click_shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_drop_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_edit_ops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_drop_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_ev_shortcut.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_name_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_band.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_drag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_hit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_mouse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_wheel.cpp
)
