# The file-list view's loader threads: display names, icons, information and thumbnails; may include panes/,
# ui/, filesys/ and core/.
target_sources(velkin_filelist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filelist_loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_disp_name_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_icons_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_info_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/load_thumb_thread.cpp
)
