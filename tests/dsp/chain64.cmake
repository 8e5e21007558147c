# The 64-bit IIR sections and bands run as chains over doubles, alone and inside the DSP object.
velkin_test(dsp_chain64_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/chain64_test.cpp LIBS velkin_dsp)
