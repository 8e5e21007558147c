# The store managers' page and its existence check; may include settings/ and the layers below.
target_sources(velkin_config_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_mgr.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_mgr_exist.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_mgr_stores.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exist_rule.cpp
)
