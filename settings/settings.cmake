# The settings window's library; its sub-folders add their sources. It uses the toolkit, the settings, the
# overlay client, the plug-in host client, the stores of the pinned folders, the viewer and the thumbnail
# cache, and everything below them.
add_library(velkin_config_window STATIC)
target_link_libraries(velkin_config_window PUBLIC velkin_ui_widgets velkin_settings velkin_output_names velkin_overlay_client
  velkin_navigation velkin_viewer velkin_filesys velkin_sandbox_client comctl32 shlwapi)
