# Archives: member listings from the plug-in host, members as items and their extracted copies; may include
# filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/archive_children.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_expand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_listing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/archive_members.cpp
  ${CMAKE_CURRENT_LIST_DIR}/member_copy.cpp
)
