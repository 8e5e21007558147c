# The main window's frame parts: splitter bars, pin buttons and filled child windows; may include ui/ and
# core/.
target_sources(velkin_ui_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filled_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pin_button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pin_button_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splitter.cpp
)
