# Stand-in that builds the channel divider's audio engine in a process of its own.
velkin_program(ch_div_engine_probe GUI stand_ins/ch_div_engine_probe.cpp)
target_link_libraries(ch_div_engine_probe PRIVATE velkin_ch_div_engine)
