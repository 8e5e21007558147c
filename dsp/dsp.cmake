# Crossover DSP core (dsp/: iir, fir, object, threads, each adding its sources to this library); may
# include core/. The 64-bit paths rely on the global -msse2 -mfpmath=sse -ffp-contract=off; the 80-bit
# path is x87 long double.
add_library(velkin_dsp STATIC)
target_include_directories(velkin_dsp PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(velkin_dsp PUBLIC velkin_profile velkin_base mfplat mfuuid wmcodecdspuuid ole32 uuid
                      ntdll)
