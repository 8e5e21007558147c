# Benchmark, run on demand (not a test): a virtual file of 256 MiB written by the drop target through
# its 4 MiB buffer from another program's stand-in data object, against CopyFileW of the same bytes.
if(VELKIN_TESTS)
  velkin_program(dnd_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/dnd_bench.cpp)
  target_link_libraries(dnd_bench PRIVATE velkin_dnd_test_support velkin_resources)
endif()
