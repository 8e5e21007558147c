velkin_test(saver_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/saver_link_test.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/saver_support.cpp
  LIBS velkin_saver_link
  DEPENDS velkin_player_saver
  TIMEOUT 240)
# The state files' rule across the five stores, each read by its own reader and sent through the real saver.
velkin_test(state_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/state_store_test.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/saver_support.cpp
  LIBS velkin_viewer velkin_core velkin_resources
  DEPENDS velkin_player_saver
  TIMEOUT 240)
