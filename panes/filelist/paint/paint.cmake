# Painting the file-list view: the three modes' painters, the quad batch and text textures; may include
# panes/, ui/, filesys/ and core/.
target_sources(velkin_filelist PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/filelist_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_paint_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_paint_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filelist_paint_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quad_batch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_texture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_texture_mgr.cpp
)
