# Drag and drop and the clipboard: the program's OLE data objects, the shared drop target of the tree,
# the address bar and the file list, and the status bar with its drop source. Uses the widgets and the
# file system.
add_library(velkin_ui_dnd STATIC
  dnd/data_object_base.cpp
  dnd/data_object_factory.cpp
  dnd/data_object_wrapper.cpp
  dnd/drop_target.cpp
  dnd/drop_target_drop.cpp
  dnd/drop_target_effect.cpp
  dnd/drop_source.cpp
  dnd/drop_target_files.cpp
  dnd/pl_item_data_object.cpp
  dnd/statusbar.cpp
  dnd/statusbar_paint.cpp
  dnd/virtual_data_object.cpp
)
target_link_libraries(velkin_ui_dnd PUBLIC velkin_ui_widgets velkin_ui_device velkin_filesys velkin_async shell32 shlwapi ole32 uuid)
