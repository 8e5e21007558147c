# The channel divider's settings file "config_ch_div.ini" and its profile list following the profile
# folder, in private per-user folders.
velkin_test(ch_div_settings_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config_ch_div_ini_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_folder_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core/settings/settings_files.cpp
  LIBS velkin_ch_div_settings
)
