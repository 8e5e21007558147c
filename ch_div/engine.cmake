# The channel divider's audio engine `g_t::ch_div_t`: opening and releasing its input endpoint and its
# WASAPI or DirectSound output for a profile, its two streaming threads and packet queue, the per-sample
# conversion and the output volume, with the small format, name and schedule rules they follow.
add_library(velkin_ch_div_engine STATIC
  ${CMAKE_CURRENT_LIST_DIR}/engine/ch_div.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/device_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/endpoints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/engine_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/input_device.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/input_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/output_dsound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/output_queue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/output_volume.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/output_wasapi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/render_loops.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/sample_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/stream_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/stream_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine/volume.cpp
)
target_link_libraries(velkin_ch_div_engine PUBLIC velkin_base velkin_dsp velkin_ch_div_settings ole32 uuid dsound avrt)
