# The main program's runtime: message loops, deferred focus, utilities, application window, async
# operations on fibers, the start-up splash, the shell-undo window, command line and start-up.
add_library(velkin_core STATIC
  runtime/a_sync.cpp
  runtime/app_window.cpp
  runtime/cmd_line.cpp
  runtime/crash_filter.cpp
  runtime/explorer_window.cpp
  runtime/fiber.cpp
  runtime/message_loop.cpp
  runtime/ol_windows.cpp
  runtime/progress.cpp
  runtime/progress_draw.cpp
  runtime/second_instance.cpp
  runtime/set_focus.cpp
  runtime/shutdown.cpp
  runtime/temp_file.cpp
  runtime/text_utils.cpp
)
target_link_libraries(velkin_core PUBLIC velkin_base velkin_ui_hooks velkin_filesys_paths
  comctl32 shell32 shlwapi ole32 oleaut32 uuid winmm gdi32)

velkin_program(velkin_player_x86 GUI runtime/startup.cpp)
target_link_libraries(velkin_player_x86 PRIVATE velkin_core velkin_saver_link velkin_resources)
add_dependencies(velkin_player_x86 velkin_player_saver)
# GetCurrentFiber reads the thread block through an intrinsic that gcc takes for a zero-length array.
set_source_files_properties(runtime/message_loop.cpp runtime/fiber.cpp runtime/a_sync.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-array-bounds)
