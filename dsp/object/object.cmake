# The crossover DSP object: formats, design from a profile, block processing, delay rings and bands; may
# include dsp/ and core/.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/band_workers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_design.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_fir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_inner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_pairs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delay_rings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_format.cpp
)
