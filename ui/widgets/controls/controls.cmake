# The toolkit's scroll bar, trackbar and number fields; may include ui/ and core/.
target_sources(velkin_ui_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_float.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dragging_input_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scrollbar_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trackbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trackbar_input.cpp
)
