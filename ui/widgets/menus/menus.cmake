# The toolkit's menu bar, pop-up menus, toolbars and the command rows they are built from; may include ui/ and
# core/.
target_sources(velkin_ui_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pane_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menubar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menubar_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/menubar_select.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popupmenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popupmenu_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popupmenu_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popupmenu_show.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toolbar_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_rows.cpp
)
