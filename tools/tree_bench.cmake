# Benchmark, run on demand (not a test): a folder of 10,000 subfolders opened in the folder tree by a
# click, and one full paint, against the folders-only listing of that folder. Its folder is made once
# in the build folder.
if(VELKIN_TESTS)
  velkin_program(tree_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/tree_bench.cpp)
  target_link_libraries(tree_bench PRIVATE velkin_tree_test_support velkin_resources)
endif()
