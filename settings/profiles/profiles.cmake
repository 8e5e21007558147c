# The channel-divider profile page, the profile editor and its response analyzer; may include settings/ and
# the layers below.
target_sources(velkin_config_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_ch_div_profile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_ch_div_profile_text_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config_enabling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config_params.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_config_meter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_live.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_analyzer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_analyzer_calc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_name_lists.cpp
)
