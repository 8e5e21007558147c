# Benchmark, run on demand (not a test): a 1920 x 1080 PNG decoded through a running plug-in host and
# in-process with the same WIC adapter.
if(VELKIN_TESTS)
  velkin_program(plugin_host_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/plugin_host_bench.cpp
                 ${PROJECT_SOURCE_DIR}/tests/helpers/plugin_host_support.cpp)
  target_link_libraries(plugin_host_bench PRIVATE velkin_plugin_host velkin_test_support windowscodecs)
  add_dependencies(plugin_host_bench velkin_player_susie_host)
endif()
