# The channel-divider program `velkin_player_ch_div`: its entry point over the main window, with the
# toolkit's images and its own icon and manifest; it starts the overlay process when translucency is on.
velkin_program(velkin_player_ch_div GUI ${CMAKE_CURRENT_LIST_DIR}/app/startup.cpp)
target_link_libraries(velkin_player_ch_div PRIVATE velkin_ch_div_config velkin_ch_div_window velkin_async
  velkin_ch_div_program_resources)
