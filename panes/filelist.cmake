# The file-list pane and its view: text textures, the dirty-rectangle timer, the shared Direct3D objects
# and the quad batch; the view's items, geometry, selection, sorting, drop source, navigation, model merges and loader threads. Programs that make views also link velkin_resources (the shaders). The pane holds
# an address bar of the folder navigation.
add_library(velkin_filelist STATIC
  filelist/eco_timer.cpp
  filelist/file_format.cpp
  filelist/filelist_column_input.cpp
  filelist/filelist_column_paint.cpp
  filelist/filelist_column_window.cpp
  filelist/context_menu_entries.cpp
  filelist/context_menu_props.cpp
  filelist/context_menu_run.cpp
  filelist/context_menu_shell.cpp
  filelist/filelist_context_menu.cpp
  filelist/filelist_edit_pending.cpp
  filelist/filelist_drop_source.cpp
  filelist/filelist_item.cpp
  filelist/filelist_links.cpp
  filelist/filelist_merges.cpp
  filelist/filelist_navigation.cpp
  filelist/filelist_rename.cpp
  filelist/filelist_view.cpp
  filelist/filelist_view_budget.cpp
  filelist/filelist_view_band.cpp
  filelist/filelist_view_drag.cpp
  filelist/filelist_view_dx11.cpp
  filelist/filelist_view_hit.cpp
  filelist/filelist_view_input.cpp
  filelist/filelist_view_layout.cpp
  filelist/filelist_view_setters.cpp
  filelist/filelist_view_sort.cpp
  filelist/filelist_loader.cpp
  filelist/load_disp_name_thread.cpp
  filelist/load_icons_threads.cpp
  filelist/load_info_threads.cpp
  filelist/load_thumb_thread.cpp
  filelist/filelist_view_status.cpp
  filelist/filelist_view_window.cpp
  filelist/filelist_window.cpp
  filelist/quad_batch.cpp
  filelist/text_texture.cpp
  filelist/text_texture_mgr.cpp
)
target_link_libraries(velkin_filelist PUBLIC velkin_ui_device velkin_ui_widgets velkin_ui_dnd velkin_threads velkin_navigation velkin_filesys velkin_settings winmm)
