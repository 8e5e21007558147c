# The channel divider's audio engine: its name, format and size rules, and opening Wine's endpoints of the
# test session's two sinks. Opening an output sounds into a sink, so the device test waits for tests that
# record a sink.
velkin_test(ch_div_engine_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_rules_test.cpp LIBS velkin_ch_div_engine)
velkin_test(ch_div_engine_devices_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_devices_test.cpp
  LIBS velkin_ch_div_engine)
set_tests_properties(ch_div_engine_devices_test PROPERTIES RESOURCE_LOCK null_sink)
velkin_test(ch_div_engine_fatal_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_fatal_test.cpp
  DEPENDS ch_div_engine_probe TIMEOUT 180)
# It also shows the activated fatal-error report, which would take the activation from the tests that need it.
set_tests_properties(ch_div_engine_fatal_test PROPERTIES RESOURCE_LOCK "null_sink;desktop_input")
