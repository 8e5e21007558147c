# Benchmark of the IIR crossover file to file on the native peer's work (run on demand, not by ctest).
if(VELKIN_TESTS)
  velkin_program(iir_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/iir_bench.cpp)
  target_link_libraries(iir_bench PRIVATE velkin_dsp)
endif()
