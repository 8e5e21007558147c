# The toolkit's scroll bar, trackbar, number fields and the tool strips' search box; may include ui/ and core/.
target_sources(velkin_ui_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_float.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_cells.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollbar_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trackbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trackbar_input.cpp
)
