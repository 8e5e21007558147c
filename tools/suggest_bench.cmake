# Benchmark, run on demand (not a test): address suggestions in a folder of 10,000 subfolders, the first
# letter (listing) and later ones (filtering). Shares the tree benchmark's folder.
if(VELKIN_TESTS)
  velkin_program(suggest_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/suggest_bench.cpp)
  target_link_libraries(suggest_bench PRIVATE velkin_tree_test_support velkin_resources)
endif()
