# Pop-up menus, the menu bar and toolbars of the toolkit, joined to its widget library.
target_sources(velkin_ui_widgets PRIVATE
  widgets/menubar.cpp
  widgets/menubar_input.cpp
  widgets/menubar_select.cpp
  widgets/popupmenu.cpp
  widgets/popupmenu_input.cpp
  widgets/popupmenu_paint.cpp
  widgets/popupmenu_show.cpp
  widgets/toolbar.cpp
  widgets/toolbar_input.cpp
  widgets/command_rows.cpp
)
