# Benchmark, run on demand (not a test): the file-list view's first screen of a generated folder of
# 10,000 JPEGs at size 256, thumbnails from real plug-in hosts of its own pool, cold and from the cache.
if(VELKIN_TESTS)
  velkin_program(filelist_first_screen_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/filelist_first_screen_bench.cpp)
  target_link_libraries(filelist_first_screen_bench PRIVATE velkin_filelist_test_support
                        velkin_sandbox_client_test_support velkin_picture_files velkin_core velkin_resources dxgi)
  add_dependencies(filelist_first_screen_bench velkin_player_susie_host)
endif()
