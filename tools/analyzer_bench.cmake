# Benchmark of the profile editor's response analyzer (run on demand, not by ctest).
if(VELKIN_TESTS)
  velkin_program(analyzer_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/analyzer_bench.cpp)
  target_link_libraries(analyzer_bench PRIVATE velkin_config_window)
endif()
