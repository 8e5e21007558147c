# Includes every *.cmake fragment of the calling folder in name order: each feature adds its own
# fragment (its library and tests) without editing a shared list.
file(GLOB velkin_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
list(SORT velkin_fragments)
foreach(fragment IN LISTS velkin_fragments)
  include(${fragment})
endforeach()
