# Benchmark, run on demand (not a test): the file list's information pass over a generated folder of
# 10,000 files with one worker and with one per processor. Its folder is made once in the build folder.
if(VELKIN_TESTS)
  velkin_program(filelist_info_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/filelist_info_bench.cpp)
  target_link_libraries(filelist_info_bench PRIVATE velkin_filelist velkin_resources shlwapi)
endif()
