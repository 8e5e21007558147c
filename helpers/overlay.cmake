# The overlay process: translucent moving of the owners' windows through window capture and Direct3D 11.
# Everything but the system capture and the entry point is the library velkin_overlay, which the program
# and its test twin (tools/overlay_twin.cmake, with a capture stand-in) share.
add_library(velkin_overlay STATIC
  overlay/hang_guard.cpp
  overlay/hatch_gpu.cpp
  overlay/hatch_overlay.cpp
  overlay/hatch_overlay_messages.cpp
  overlay/moving_window.cpp
  overlay/moving_window_frame.cpp
  overlay/overlay_exit.cpp
  overlay/pending_moves.cpp
)
target_link_libraries(velkin_overlay PUBLIC velkin_child velkin_base d3d11 dxgi dwmapi comctl32 ole32 winmm uuid)
velkin_program(velkin_player_moving_hatch GUI overlay/overlay_main.cpp overlay/capture_system.cpp)
target_link_libraries(velkin_player_moving_hatch PRIVATE velkin_overlay velkin_moving_hatch_resources runtimeobject)
