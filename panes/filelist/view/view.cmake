# The file-list view: its items, listing, geometry, budget, sorting, status texts and merges of model changes;
# may include panes/, navigation/, ui/, filesys/ and core/.
target_sources(velkin_filelist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eco_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_merges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_open_any.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_rename.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_budget.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_dx11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_setters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_sort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_targets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_view_window.cpp
)
