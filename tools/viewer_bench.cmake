# Benchmark, run on demand (not a test): the image viewer's resampling passes and final pass at 3840 x 2160
# beside a plain 1:1 copy, on the real view's shader set.
if(VELKIN_TESTS)
  velkin_program(viewer_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/viewer_bench.cpp)
  target_link_libraries(viewer_bench PRIVATE velkin_viewer_test_support velkin_resources dxgi d3d11)
endif()
