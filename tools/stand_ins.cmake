# Stand-in programs that tests start in place of a real peer or to drive a code path in a process
# of its own.
velkin_program(trace_probe GUI stand_ins/trace_probe.cpp)
target_link_libraries(trace_probe PRIVATE velkin_base)
