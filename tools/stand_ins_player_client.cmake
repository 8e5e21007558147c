# The playback process with answers a test scripts, installed under its name in a sandbox; it logs every
# request, so tests of the player check what went over the pipe and in which order.
velkin_program(player_stand_in GUI stand_ins/player_stand_in.cpp)
target_link_libraries(player_stand_in PRIVATE velkin_base velkin_player_protocol)
# A window of the renderer's class and title in a process that ignores the request to end.
velkin_program(renderer_decoy GUI stand_ins/renderer_decoy.cpp)
