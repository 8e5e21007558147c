# Benchmark, run on demand (not a test): reading and writing the settings files through the system's
# profile functions, into a temporary folder.
if(VELKIN_TESTS)
  velkin_program(settings_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/settings_bench.cpp)
  target_link_libraries(settings_bench PRIVATE velkin_settings)
endif()
