# The settings object and its files "config.ini", "keys.ini" and "ds_filters.ini", in a private
# per-user folder.
velkin_test(settings_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config_ini_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_params_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys_ds_filters_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_files.cpp
  LIBS velkin_settings
)
