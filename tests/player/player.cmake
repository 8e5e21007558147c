# The main program's player client against the scripted stand-in of the playback program (framing,
# replies, start and end) and against the real one, which plays into the session's null sink.
add_library(velkin_player_client_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/process_support.cpp)
target_link_libraries(velkin_player_client_test_support PUBLIC velkin_player_view velkin_player_harness
                      velkin_loop_test_support)
foreach(part framing replies start end)
  velkin_test(player_process_${part}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_${part}_test.cpp
    LIBS velkin_player_client_test_support DEPENDS player_stand_in player_exit_probe TIMEOUT 180)
endforeach()
velkin_test(player_process_real_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_real_test.cpp
  LIBS velkin_player_client_test_support DEPENDS velkin_player_player TIMEOUT 180)
set_tests_properties(player_process_real_test PROPERTIES RESOURCE_LOCK null_sink)
