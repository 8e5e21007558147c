# The main program's settings object and its files "config.ini", "keys.ini" and "ds_filters.ini" in the
# per-user folder, with the channel-divider profiles it loads.
add_library(velkin_settings STATIC
  settings/config_ini.cpp
  settings/config_params.cpp
  settings/ds_filters_ini.cpp
  settings/ini_file.cpp
  settings/keys_ini.cpp
)
target_link_libraries(velkin_settings PUBLIC velkin_base velkin_profile shell32)

target_link_libraries(velkin_player_x86 PRIVATE velkin_settings velkin_ui_device)
