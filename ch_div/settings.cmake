# The channel divider's settings object ("config_ch_div.ini" and the profile list that follows the profile
# folder). Its class has the name of the main program's settings class: a program links one of the two.
add_library(velkin_ch_div_settings STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settings/config_ini.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/config_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings/profile_folder.cpp
)
target_link_libraries(velkin_ch_div_settings PUBLIC velkin_base velkin_ini velkin_profile shell32)
