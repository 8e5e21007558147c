# Benchmark, run on demand (not a test): the real main program's longest stall while its player view
# starts, hands over, stops, loses a killed playback process and ends one that ignores command 14.
if(VELKIN_TESTS)
  velkin_program(player_stall_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/player_stall_bench.cpp)
  target_link_libraries(player_stall_bench PRIVATE velkin_test_support)
  add_dependencies(player_stall_bench velkin_player_x86 velkin_player_player velkin_player_wasapi_renderer
    velkin_player_saver velkin_player_susie_host player_stand_in)
endif()
