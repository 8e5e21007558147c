# Benchmark, run on demand (not a test): the main program's first window, plain and with a stalling
# pin and bookmark, and the window of a second start with and without a spare ready.
if(VELKIN_TESTS)
  velkin_program(main_window_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/main_window_bench.cpp)
  target_link_libraries(main_window_bench PRIVATE velkin_test_support velkin_slow_archive_test_support)
  add_dependencies(main_window_bench velkin_player_x86 slow_archive)
endif()
