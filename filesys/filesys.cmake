# The file system object itself (its window, per-thread shell context, state files, saver records and
# per-window links), extension lists and the file cache; the sub-folders (paths, shell, playlist, thumbs,
# archives, search) add their sources to this library. filesys/ may include core/ and resources/ only.
# The saver link is the client that writes the playlist and the saved searches; the plug-in host client
# extracts members and is held while shell changes are handled; the settings give the archive extensions
# to ignore and the change switch; async operations run the refreshes and wait for searches without
# holding up the UI thread.
add_library(velkin_filesys STATIC
  ext_list.cpp
  extensions.cpp
  file_cache.cpp
  filesys_t.cpp
  filesys_t_saver.cpp
  filesys_t_state_files.cpp
  filesys_t_tls.cpp
  filesys_t_windows.cpp
  view_links.cpp
)
target_link_libraries(velkin_filesys PUBLIC velkin_base velkin_threads velkin_async velkin_saver_link velkin_sandbox_client velkin_settings
  shell32 shlwapi ole32 oleaut32 comctl32 uuid windowscodecs netapi32 winmm gdi32)
