# Stand-in programs that tests start in place of a real peer or to drive a code path in a process
# of its own.
# Holds each test session's desktop open through a test run (tools/run_tests.sh starts it).
velkin_program(desktop_keeper GUI stand_ins/desktop_keeper.cpp)
velkin_program(trace_probe GUI stand_ins/trace_probe.cpp)
target_link_libraries(trace_probe PRIVATE velkin_base)
velkin_program(async_misuse_probe GUI stand_ins/async_misuse_probe.cpp)
target_link_libraries(async_misuse_probe PRIVATE velkin_core)
velkin_program(ui_probe GUI stand_ins/ui_probe.cpp)
target_link_libraries(ui_probe PRIVATE velkin_ui_widgets velkin_resources)
velkin_program(child_probe GUI stand_ins/child_probe.cpp)
target_link_libraries(child_probe PRIVATE velkin_child)
velkin_program(filesys_probe GUI stand_ins/filesys_probe.cpp)
target_link_libraries(filesys_probe PRIVATE velkin_filesys velkin_resources)
# The plug-in host with replies a test crafts, installed under the host's name in a sandbox.
velkin_program(hostile_host GUI stand_ins/hostile_host_stand_in.cpp)
target_link_libraries(hostile_host PRIVATE velkin_base)
# The overlay's control window without the overlay (Wine has no window capture).
velkin_program(moving_hatch_stand_in GUI stand_ins/moving_hatch_stand_in.cpp)
target_link_libraries(moving_hatch_stand_in PRIVATE velkin_base shell32)
# The Everything search tool's window-message interface with canned answers.
velkin_program(everything_stand_in GUI stand_ins/everything_stand_in.cpp)
target_link_libraries(everything_stand_in PRIVATE shell32)
# A user's program run as an external command: records the arguments it was given.
velkin_program(args_echo GUI stand_ins/args_echo.cpp)
target_link_libraries(args_echo PRIVATE shell32)
# Lists a running program's window classes from inside it, for the tests of the classes' registration
# (test builds only).
if(VELKIN_TESTS)
  add_library(class_probe SHARED stand_ins/class_probe.cpp)
  set_target_properties(class_probe PROPERTIES PREFIX "" OUTPUT_NAME class_probe)
endif()
