# Benchmark, run on demand (not a test): opening a 24-megapixel JPEG in a viewer pane through a real
# plug-in host (cold and warm) beside an in-process decode, and page turns with two preload settings.
if(VELKIN_TESTS)
  velkin_program(viewer_open_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/viewer_open_bench.cpp)
  target_link_libraries(viewer_open_bench PRIVATE velkin_viewer_test_support velkin_sandbox_client_test_support
                        velkin_core velkin_resources windowscodecs)
  add_dependencies(viewer_open_bench velkin_player_susie_host)
endif()
