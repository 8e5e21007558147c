# The frame parts of the toolkit, joined to its widget library: the splitter bars and pin buttons of a
# main window, and the plainly filled child windows the panes' views and strips start from.
target_sources(velkin_ui_widgets PRIVATE
  widgets/filled_window.cpp
  widgets/pane_menus.cpp
  widgets/pin_button.cpp
  widgets/pin_button_drop.cpp
  widgets/splitter.cpp
)
target_link_libraries(velkin_ui_widgets PUBLIC ole32 uuid)
