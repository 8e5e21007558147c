# Benchmark, run on demand (not a test): folders of 10,000 and 100,000 files listed and sorted, against
# a directory walk sorted on one thread, and a saved search of 20,000 results of the search tool's
# stand-in. Its folders are made once in the build folder.
if(VELKIN_TESTS)
  velkin_program(listing_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/listing_bench.cpp
                 ${PROJECT_SOURCE_DIR}/tests/filesys/everything_support.cpp)
  target_link_libraries(listing_bench PRIVATE velkin_filesys velkin_resources velkin_test_support shlwapi)
  add_dependencies(listing_bench everything_stand_in)
endif()
