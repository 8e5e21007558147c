# The toolkit's glow windows and tooltips; may include ui/ and core/.
target_sources(velkin_ui_widgets PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/shadow_glow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tooltips_show.cpp
)
