# The player pane: its frame, menus, commands, tool strip and the filter-graph viewer; may include player/ and
# the layers below.
target_sources(velkin_player_pane PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ds_graph_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ds_graph_viewer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_stream_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_tool_mappings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_tool_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_window_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player_window_menus.cpp
)
