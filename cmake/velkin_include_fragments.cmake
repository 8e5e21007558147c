# Includes every *.cmake fragment of the calling folder in name order, then those of its sub-folders,
# depth first (a folder's own fragments before its sub-folders'): each feature adds its own fragment (its
# library and tests) without editing a shared list, and a sub-folder's fragment adds its sources to the
# library its parent declares. A sub-folder with a CMakeLists.txt of its own is a separate directory,
# left to add_subdirectory. Included at directory scope, so a fragment's variables stay visible.
file(GLOB_RECURSE velkin_fragments RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
set(velkin_fragment_keys)
foreach(velkin_fragment IN LISTS velkin_fragments)
  get_filename_component(velkin_fragment_dir ${velkin_fragment} DIRECTORY)
  set(velkin_fragment_own ON)
  while(velkin_fragment_dir)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${velkin_fragment_dir}/CMakeLists.txt)
      set(velkin_fragment_own OFF)
    endif()
    get_filename_component(velkin_fragment_dir ${velkin_fragment_dir} DIRECTORY)
  endwhile()
  if(velkin_fragment_own)
    # Sort key: folders marked 1, the file 0, so that a folder's files sort before its sub-folders.
    string(REGEX REPLACE "([^/]+)/" "1\\1/" velkin_fragment_key ${velkin_fragment})
    string(REGEX REPLACE "([^/]+)$" "0\\1" velkin_fragment_key ${velkin_fragment_key})
    list(APPEND velkin_fragment_keys "${velkin_fragment_key}|${velkin_fragment}")
  endif()
endforeach()
list(SORT velkin_fragment_keys)
foreach(velkin_fragment_key IN LISTS velkin_fragment_keys)
  string(REGEX REPLACE "^[^|]*\\|" "" velkin_fragment ${velkin_fragment_key})
  include(${CMAKE_CURRENT_SOURCE_DIR}/${velkin_fragment})
endforeach()
