# Benchmark, run on demand (not a test): natural-order sort of generated file names, the parallel sort
# against std::stable_sort on one thread.
if(VELKIN_TESTS)
  velkin_program(sort_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/sort_bench.cpp)
  target_link_libraries(sort_bench PRIVATE velkin_threads shlwapi)
endif()
