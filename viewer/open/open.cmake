# What the viewer shows: opening paths, listings, folder walks, sets, picture loaders, position memory and
# bookmarks; may include viewer/ and the layers below.
target_sources(velkin_viewer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/load_image_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_widen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_list_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_open.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_bookmarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_changes.cpp
)
