# Benchmark of the FIR crossover on the core pool (run on demand, not by ctest).
if(VELKIN_TESTS)
  velkin_program(fir_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/fir_bench.cpp)
  target_link_libraries(fir_bench PRIVATE velkin_dsp)
endif()
