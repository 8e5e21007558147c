# The file-list pane and its view (panes/filelist/: view, loaders, paint, input, pane), each sub-folder
# adding its sources to this library; may include panes/, navigation/ (the pane's address bar), ui/,
# filesys/ and core/. Programs that make views also link velkin_resources (the shaders).
add_library(velkin_filelist STATIC)
target_link_libraries(velkin_filelist PUBLIC velkin_ui_device velkin_ui_widgets velkin_ui_dnd velkin_threads velkin_navigation velkin_filesys velkin_settings winmm imm32)
