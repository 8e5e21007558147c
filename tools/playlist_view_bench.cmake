# Benchmark, run on demand (not a test): the playlist view over one open node of 10,000 and of 100,000
# entries: rebuilding the rows, painting a full page, and one scroll step while the icon threads work.
if(VELKIN_TESTS)
  velkin_program(playlist_view_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/playlist_view_bench.cpp)
  target_link_libraries(playlist_view_bench PRIVATE velkin_playlist_view_test_support velkin_resources)
endif()
