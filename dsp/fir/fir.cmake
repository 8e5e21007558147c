# The FIR crossover: kernels, FFTs and overlap-add convolution of its ways; may include dsp/ and core/.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fir_crossover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_design.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_fft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_way.cpp
)
