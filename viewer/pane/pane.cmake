# The viewer pane: its frame, tool strip, menus, commands and texts; may include viewer/ and the layers below.
target_sources(velkin_viewer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/viewer_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_tool_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_texts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/strip_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_frame_math.cpp
)
