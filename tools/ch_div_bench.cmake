# Benchmark of the channel divider's audio engine playing between the test session's sinks, beside its DSP
# object alone (run on demand through ch_div_bench.sh, not by ctest).
if(VELKIN_TESTS)
  velkin_program(ch_div_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/ch_div_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/bench/bench_profile.cpp)
  target_link_libraries(ch_div_bench PRIVATE velkin_ch_div_sound_support)
endif()
