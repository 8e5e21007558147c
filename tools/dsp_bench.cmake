# Benchmark of the IIR crossover and correction bands (run on demand, not by ctest).
if(VELKIN_TESTS)
  velkin_program(dsp_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/dsp_bench.cpp)
  target_link_libraries(dsp_bench PRIVATE velkin_dsp)
endif()
