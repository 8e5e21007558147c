# The image plug-in host: Susie plug-ins, the WIC and ZIP adapters and the request server in a library (so tests can reach the adapters), and the program around it.
add_library(velkin_plugin_host STATIC
  plugin_host/bitmap_to_dib.cpp
  plugin_host/dot_net_record.cpp
  plugin_host/host_paths.cpp
  plugin_host/host_pipe.cpp
  plugin_host/import_patch.cpp
  plugin_host/member_temp_file.cpp
  plugin_host/plugin_list.cpp
  plugin_host/request_server.cpp
  plugin_host/requests_archives.cpp
  plugin_host/requests_lists.cpp
  plugin_host/requests_pictures.cpp
  plugin_host/requests_thumb.cpp
  plugin_host/susie.cpp
  plugin_host/susie_spi.cpp
  plugin_host/susie_wic.cpp
  plugin_host/susie_zip.cpp
  plugin_host/susie_zip_helper.cpp
)
target_link_libraries(velkin_plugin_host PUBLIC velkin_child velkin_base windowscodecs ole32 shell32 shlwapi uuid gdi32)
velkin_program(velkin_player_susie_host GUI plugin_host/host_main.cpp)
target_link_libraries(velkin_player_susie_host PRIVATE velkin_plugin_host)
