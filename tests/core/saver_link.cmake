velkin_test(saver_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/saver_link_test.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/saver_support.cpp
  LIBS velkin_saver_link
  DEPENDS velkin_player_saver
  TIMEOUT 240)
