# The common window pattern of the toolkit's windows.
add_library(velkin_ui_widgets STATIC widgets/window.cpp)
target_link_libraries(velkin_ui_widgets PUBLIC velkin_ui_device velkin_async comctl32)
