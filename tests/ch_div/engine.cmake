# The channel divider's audio engine: its name, format, size and streaming rules, its per-sample steps, and
# Wine's endpoints of the test session's two sinks: opening them, one loop pass at a time over stand-in
# streams, and playing through them. Tests that open a sink sound into it, so they wait for each other.
velkin_test(ch_div_engine_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_rules_test.cpp LIBS velkin_ch_div_engine)
velkin_test(ch_div_engine_devices_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_devices_test.cpp
  LIBS velkin_ch_div_engine)
set_tests_properties(ch_div_engine_devices_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(ch_div_engine_fatal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_fatal_test.cpp
  DEPENDS ch_div_engine_probe TIMEOUT 180)
# It also shows the activated fatal-error report, which would take the activation from the tests that need it.
set_tests_properties(ch_div_engine_fatal_test PROPERTIES RESOURCE_LOCK "null_sink;desktop_input")
# The engine's per-sample steps, volume conversions and streaming rules, without devices.
velkin_test(ch_div_engine_steps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_steps_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_rules_test.cpp LIBS velkin_ch_div_engine)
# One pass of the streaming loops at a time over stand-in streams, and the volume operations; both open the
# session's sinks.
velkin_test(ch_div_engine_loops_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_loops_test.cpp
  LIBS velkin_ch_div_engine)
set_tests_properties(ch_div_engine_loops_test PROPERTIES RESOURCE_LOCK null_sink)
# Tone player and recorder of the session's sinks, for sound tests and the engine benchmark.
add_library(velkin_ch_div_sound_support STATIC ${CMAKE_CURRENT_LIST_DIR}/sound_io.cpp)
target_link_libraries(velkin_ch_div_sound_support PUBLIC velkin_ch_div_engine ole32)
# The engine playing a tone through a crossover from one sink to the other, recorded from its monitor.
velkin_test(ch_div_engine_sound_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_sound_test.cpp
  LIBS velkin_ch_div_sound_support TIMEOUT 240)
set_tests_properties(ch_div_engine_sound_test PROPERTIES RESOURCE_LOCK null_sink)
