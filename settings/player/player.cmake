# The player and plug-in pages: audio output, DirectShow filter profiles, plug-in order; may include settings/
# and the layers below.
target_sources(velkin_config_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_audio.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_susie_priority.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_ds_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_ds_filter_categories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config_pain_def_ds_filter.cpp
)
