# The general pages: font, DPI, translucency, keys, numbers, extensions, external commands, full screen; may
# include settings/ and the layers below.
target_sources(velkin_config_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_font.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_dpi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_transparent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_key.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_key_edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_numbers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_exts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_fullscreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_commands.cpp
)
