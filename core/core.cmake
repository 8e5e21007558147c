# The main program's runtime: message loops, deferred focus, utilities, application window,
# command line and start-up.
add_library(velkin_core STATIC
  runtime/app_window.cpp
  runtime/cmd_line.cpp
  runtime/crash_filter.cpp
  runtime/message_loop.cpp
  runtime/ol_windows.cpp
  runtime/second_instance.cpp
  runtime/set_focus.cpp
  runtime/shutdown.cpp
  runtime/temp_file.cpp
  runtime/text_utils.cpp
)
target_link_libraries(velkin_core PUBLIC velkin_base velkin_ui_hooks velkin_filesys_paths
  comctl32 shell32 shlwapi ole32 oleaut32 uuid winmm)

velkin_program(velkin_player_x86 GUI runtime/startup.cpp)
target_link_libraries(velkin_player_x86 PRIVATE velkin_core velkin_saver_link)
add_dependencies(velkin_player_x86 velkin_player_saver)
set_source_files_properties(runtime/message_loop.cpp PROPERTIES COMPILE_OPTIONS -Wno-array-bounds)
