# Benchmark, run on demand (not a test): start of a playback process to its first audio sample, beside
# the same WAV in a graph of the benchmark's own process.
if(VELKIN_TESTS)
  velkin_program(player_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/player_bench.cpp)
  target_link_libraries(player_bench PRIVATE velkin_player_harness strmiids ole32 uuid)
  add_dependencies(player_bench velkin_player_player)
endif()
