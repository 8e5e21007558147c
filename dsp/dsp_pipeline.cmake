# The crossover DSP object: format conversion through the system resampler, filter-set design, the worker
# sets and block processing.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/band_workers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_design.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_fir.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_inner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_pairs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ch_div_process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/delay_rings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_threads_staged.cpp
  ${CMAKE_CURRENT_LIST_DIR}/profile_checks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sleeper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wave_format.cpp
)
target_link_libraries(velkin_dsp PUBLIC velkin_profile velkin_base mfplat mfuuid wmcodecdspuuid ole32 uuid
                      ntdll)
