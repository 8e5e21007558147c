# Benchmark, run on demand (not a test): start of a playback process to its first audio sample on a
# DirectSound and a WASAPI output, beside the same WAV in a graph of the benchmark's own process, and the
# WASAPI filter's clock reads per second.
if(VELKIN_TESTS)
  velkin_program(player_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/player_bench.cpp)
  target_link_libraries(player_bench PRIVATE velkin_player_harness velkin_player strmiids ole32 uuid)
  add_dependencies(player_bench velkin_player_player velkin_player_wasapi_renderer)
endif()
