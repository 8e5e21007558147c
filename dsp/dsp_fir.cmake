# FIR crossover: sinc and spline kernels, FFT overlap-add convolution and the FIR path's block steps.
target_sources(velkin_dsp PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fir_crossover.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_design.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_fft.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_kernels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fir_way.cpp
)
target_link_libraries(velkin_dsp PUBLIC velkin_profile)
