# The toolkit's widgets (ui/widgets/: the common window pattern and the toolkit's clock here, the widget
# families in controls, glow, frame and menus, each adding its sources to this library); may include ui/
# and core/.
add_library(velkin_ui_widgets STATIC widgets/window.cpp widgets/ui_clock.cpp)
target_link_libraries(velkin_ui_widgets PUBLIC velkin_ui_device velkin_async comctl32 winmm ole32 uuid)
