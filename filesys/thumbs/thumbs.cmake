# Thumbnails: the on-disk cache, the routes to a thumbnail and the conversion of decoded pictures; may include
# filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/picture_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_wic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_cache_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_cache_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_cache_t_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumb_bitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thumbs.cpp
)
