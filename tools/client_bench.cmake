# Benchmark, run on demand (not a test): the player client's poll against a playing playback process,
# and the return of a call blocked on a reply once the child is killed.
if(VELKIN_TESTS)
  velkin_program(client_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/client_bench.cpp)
  target_link_libraries(client_bench PRIVATE velkin_player_client_test_support)
  add_dependencies(client_bench velkin_player_player player_stand_in)
endif()
