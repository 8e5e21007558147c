# The DSP's worker threads: the core pool, the per-job threads and sleeping until woken; may include dsp/ and
# core/.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/core_pool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dsp_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_threads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/job_threads_staged.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sleeper.cpp
)
