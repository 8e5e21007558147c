# The playback graph's own filters and the duration probe: memory source, pre-volume and mute,
# channel divider, Media Foundation probe. Linked by the playback process and its tests.
add_library(velkin_player_filters STATIC
  ${CMAKE_CURRENT_LIST_DIR}/filters/ch_div_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters/check_bytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters/mem_async_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters/mem_source_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters/mf_player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/filters/pre_volume_and_mute.cpp
)
target_include_directories(velkin_player_filters PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velkin_player_filters PUBLIC velkin_dshow_base velkin_dsp velkin_profile velkin_base
  mf mfplat mfuuid strmiids ole32 uuid advapi32)
