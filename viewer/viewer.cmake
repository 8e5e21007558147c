# The image viewer's library; its sub-folders add their sources.
add_library(velkin_viewer STATIC)
target_link_libraries(velkin_viewer PUBLIC velkin_ui_widgets velkin_ui_dnd velkin_filesys velkin_navigation
                                           velkin_async velkin_sandbox_client velkin_saver_link d3d11 dxgi d2d1 imm32 winmm comctl32 shlwapi)
