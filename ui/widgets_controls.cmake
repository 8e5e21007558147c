# Drop shadows, tooltips, the scroll bar, the trackbar and the number fields of the toolkit, joined to its widget library.
target_sources(velkin_ui_widgets PRIVATE
  widgets/dragging_input.cpp
  widgets/dragging_input_float.cpp
  widgets/dragging_input_input.cpp
  widgets/dragging_input_paint.cpp
  widgets/number_text.cpp
  widgets/scrollbar.cpp
  widgets/scrollbar_input.cpp
  widgets/shadow_glow.cpp
  widgets/shadow_window.cpp
  widgets/tooltips.cpp
  widgets/tooltips_show.cpp
  widgets/trackbar.cpp
  widgets/trackbar_input.cpp
  widgets/ui_clock.cpp
)
target_link_libraries(velkin_ui_widgets PUBLIC winmm)
