# The channel divider's main window `g_t::main_window_t` (its own class of that name; a program links one of
# the two): tool strips, sliders and menus over the toolkit, the engine control, and the small menu and
# slider rules they follow.
add_library(velkin_ch_div_window STATIC
  ${CMAKE_CURRENT_LIST_DIR}/window/device_failure_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_engine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/main_window_sliders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/menu_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window/slider_maps.cpp
)
target_link_libraries(velkin_ch_div_window PUBLIC velkin_ch_div_engine velkin_ch_div_settings velkin_ui_widgets
  velkin_overlay_client comctl32 shell32 ole32 winmm)
