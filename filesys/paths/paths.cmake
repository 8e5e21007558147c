# Item paths: their records and keys, paths made from texts, display names, attributes, bindings, links, the
# network servers folder; may include filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/binding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disp_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/file_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/idl_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/known_folders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/make_path_fast.cpp
  ${CMAKE_CURRENT_LIST_DIR}/network_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_split.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_t_queries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_t_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/real_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rename_path.cpp
)
