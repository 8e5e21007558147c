# The channel divider's settings window `g_t::config_window_t` (its own class of that name; a program links
# one of the two) with its three own panes, and the panes and profile editor it shares with the main
# program. Those are built here again from the main program's sources: they compile against the settings
# object and settings window of the program they serve, which these seam headers put first.
add_library(velkin_ch_div_config STATIC
  ${CMAKE_CURRENT_LIST_DIR}/config/config_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/config_pain_audio_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/config_pain_audio_auto_input_mute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/config_pain_audio_output_buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/program_seams.cpp
  ${PROJECT_SOURCE_DIR}/settings/frame/config_frame.cpp
  ${PROJECT_SOURCE_DIR}/settings/frame/config_pane.cpp
  ${PROJECT_SOURCE_DIR}/settings/frame/combo_page.cpp
  ${PROJECT_SOURCE_DIR}/settings/general/config_pain_font.cpp
  ${PROJECT_SOURCE_DIR}/settings/general/config_pain_dpi.cpp
  ${PROJECT_SOURCE_DIR}/settings/general/config_pain_transparent.cpp
  ${PROJECT_SOURCE_DIR}/settings/player/config_pain_audio.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/config_pain_ch_div_profile.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/config_pain_ch_div_profile_text_editor.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config_enabling.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config_messages.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config_params.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config_edit.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_config_meter.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_analyzer.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/ch_div_analyzer_calc.cpp
  ${PROJECT_SOURCE_DIR}/settings/frame/main_windows.cpp
  ${PROJECT_SOURCE_DIR}/settings/profiles/profile_name_lists.cpp
)
target_include_directories(velkin_ch_div_config BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/config/seams)
target_link_libraries(velkin_ch_div_config PUBLIC velkin_ch_div_window velkin_ch_div_engine velkin_ui_widgets
  velkin_output_names velkin_overlay_client velkin_async comctl32 shlwapi)
