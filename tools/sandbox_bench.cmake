# Benchmark, run on demand (not a test): the first picture through a cold plug-in host pool and
# through a warm one.
if(VELKIN_TESTS)
  velkin_program(sandbox_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/sandbox_bench.cpp
                 ${PROJECT_SOURCE_DIR}/tests/helpers/plugin_host_support.cpp)
  target_link_libraries(sandbox_bench PRIVATE velkin_sandbox_client velkin_test_support)
  add_dependencies(sandbox_bench velkin_player_susie_host tiny_picture tiny_archive seven_zip_stand_in)
endif()
