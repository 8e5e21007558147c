# Benchmark, run on demand through renderer_bench.sh (not a test): the renderer process's CPU per second of
# audio in shared mode, plain and through a 4-way IIR crossover, beside a minimal shared-mode writer.
if(VELKIN_TESTS)
  velkin_program(renderer_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/renderer_bench.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/bench/bench_profile.cpp)
  target_link_libraries(renderer_bench PRIVATE velkin_renderer_harness ole32 uuid)
  add_dependencies(renderer_bench velkin_player_wasapi_renderer)
endif()
