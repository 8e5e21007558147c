# Benchmark of the IIR crossover and correction bands and of the whole DSP object (run on demand, not by
# ctest).
if(VELKIN_TESTS)
  velkin_program(dsp_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/dsp_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/bench/dsp_bench_pipeline.cpp ${CMAKE_CURRENT_LIST_DIR}/bench/bench_profile.cpp)
  target_link_libraries(dsp_bench PRIVATE velkin_dsp)
endif()
