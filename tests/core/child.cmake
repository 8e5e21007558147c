velkin_test(child_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/child_process_test.cpp LIBS velkin_child
  DEPENDS child_probe velkin_player_player velkin_player_susie_host TIMEOUT 180)
