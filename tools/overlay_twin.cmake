# The overlay program's test twin: the same program with the capture stand-in in place of the system's
# window capture, which Wine lacks; and a plain window in a process of its own for the overlay's tests.
velkin_program(moving_hatch_twin GUI ${PROJECT_SOURCE_DIR}/helpers/overlay/overlay_main.cpp
               stand_ins/capture_stand_in.cpp)
target_link_libraries(moving_hatch_twin PRIVATE velkin_overlay velkin_moving_hatch_resources)
velkin_program(plain_window_probe GUI stand_ins/plain_window_probe.cpp)
