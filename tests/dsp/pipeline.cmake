# The crossover DSP object: worker sets, formats and profile changes, block processing, the resampler.
velkin_test(dsp_pipeline_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pipeline_test.cpp LIBS velkin_dsp)
velkin_test(dsp_object_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_object_test.cpp LIBS velkin_dsp)
velkin_test(dsp_worker_sets_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_sets_test.cpp LIBS velkin_dsp)
velkin_test(dsp_quantiser_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/quantiser_test.cpp LIBS velkin_dsp)
velkin_test(dsp_resampler_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/transform_test.cpp LIBS velkin_dsp)
velkin_test(dsp_profile_response_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_response_test.cpp LIBS velkin_dsp)
