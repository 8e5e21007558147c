# The playback process with answers a test scripts, installed under its name in a sandbox; it logs every
# request, so tests of the player check what went over the pipe and in which order.
velkin_program(player_stand_in GUI stand_ins/player_stand_in.cpp)
target_link_libraries(player_stand_in PRIVATE velkin_base velkin_player_protocol)
# A window of the renderer's class and title in a process that ignores the request to end.
velkin_program(renderer_decoy GUI stand_ins/renderer_decoy.cpp)
# Ends as the main program does while the player client starts a playback process, for the test that no
# child is left behind holding the program's output.
velkin_program(player_exit_probe CONSOLE stand_ins/player_exit_probe.cpp)
target_link_libraries(player_exit_probe PRIVATE velkin_player_view)
