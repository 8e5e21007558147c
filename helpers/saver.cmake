# The saver process: keeps the newest state blob of each kind and writes the per-user ".bin" files.
velkin_program(velkin_player_saver GUI
  saver/saver_main.cpp
  saver/blob_store.cpp
  saver/session_window.cpp
)
target_link_libraries(velkin_player_saver PRIVATE velkin_base shell32 ole32 user32)
