# The Everything search client and the saved searches; may include filesys/ and core/.
target_sources(velkin_filesys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/children_search.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ev_items.cpp
  ${CMAKE_CURRENT_LIST_DIR}/everything_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/everything_t.cpp
  ${CMAKE_CURRENT_LIST_DIR}/everything_window.cpp
)
