# Benchmark, run on demand (not a test): 1,000 thumbnails read from the thumbnail cache as bytes and
# as whole thumbnails on 1 and 8 threads, against the same thumbnails made by a real plug-in host.
if(VELKIN_TESTS)
  velkin_program(thumb_cache_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/thumb_cache_bench.cpp)
  target_link_libraries(thumb_cache_bench PRIVATE velkin_filesys velkin_resources velkin_sandbox_client_test_support)
  add_dependencies(thumb_cache_bench velkin_player_susie_host)
endif()
