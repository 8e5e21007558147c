# The IIR stages: crossover sections and correction bands in 64-bit and 80-bit form; may include dsp/ and
# core/.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/float80.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xover_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xover_stage_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xover_sections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eq_stage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eq_stage_designs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eq_stage_kernels.cpp
)
