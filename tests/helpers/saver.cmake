velkin_test(saver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/saver_test.cpp ${CMAKE_CURRENT_LIST_DIR}/saver_support.cpp
  LIBS velkin_saver_link
  DEPENDS velkin_player_saver
  TIMEOUT 240)
