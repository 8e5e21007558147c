# Channel-divider profiles: the record, its ".chd" form of every version, its files, and the
# audio-output record. The golden default file is copied beside the test program.
configure_file(${CMAKE_CURRENT_LIST_DIR}/fixtures/default_v58.chd ${CMAKE_BINARY_DIR}/bin/fixtures/default_v58.chd COPYONLY)
velkin_test(profile_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/audio_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ch_div_params_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chd_format_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chd_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chd_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chd_versions_test.cpp
  LIBS velkin_profile
)
