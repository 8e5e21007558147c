# The settings windows' frame: the page tree, the pane contract and the main windows the panes tell; may
# include settings/ and the layers below.
target_sources(velkin_config_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/combo_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pane.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_windows.cpp
)
