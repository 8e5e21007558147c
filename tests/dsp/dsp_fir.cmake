# FIR crossover: design rules, FFT overlap-add against direct convolution, linked ways and latency.
velkin_test(dsp_fir_kernel_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fir_kernel_test.cpp LIBS velkin_dsp)
velkin_test(dsp_fir_convolution_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fir_convolution_test.cpp LIBS velkin_dsp
            TIMEOUT 300)
velkin_test(dsp_fir_crossover_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fir_crossover_test.cpp LIBS velkin_dsp)
velkin_test(dsp_fir_pipeline_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/fir_pipeline_test.cpp LIBS velkin_dsp)
