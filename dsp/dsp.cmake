# Crossover DSP core: extended-precision arithmetic, crossover sections and correction bands. The 64-bit
# paths rely on the global -msse2 -mfpmath=sse -ffp-contract=off; the 80-bit path is x87 long double.
add_library(velkin_dsp STATIC
  float80.cpp
  xover_stage.cpp
  xover_stage_kernels.cpp
  xover_sections.cpp
  eq_stage.cpp
  eq_stage_designs.cpp
  eq_stage_kernels.cpp
)
target_include_directories(velkin_dsp PUBLIC ${PROJECT_SOURCE_DIR})
