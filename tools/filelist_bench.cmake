# Benchmark, run on demand (not a test): the file-list view scrolling a generated folder of 10,000 items
# in a 1280 x 960 view, one position per frame, in icon (size 128), list and report mode.
if(VELKIN_TESTS)
  velkin_program(filelist_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/filelist_bench.cpp)
  target_link_libraries(filelist_bench PRIVATE velkin_filelist_test_support velkin_core velkin_resources dxgi)
endif()
