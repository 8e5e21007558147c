# Channel-divider profile record, its ".chd" files in the per-user "ch_div" folder, and the audio-output
# record with its wire form: shared by the main program, the playback and renderer processes and the
# channel-divider program.
add_library(velkin_profile STATIC
  settings/audio_output.cpp
  settings/bytes.cpp
  settings/ch_div_params.cpp
  settings/chd_convert.cpp
  settings/chd_read.cpp
  settings/chd_store.cpp
  settings/chd_write.cpp
)
target_link_libraries(velkin_profile PUBLIC velkin_base shell32)
