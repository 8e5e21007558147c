# Hostile-input runs (tools/fuzz/): mutated inputs fed to the real readers of outside bytes and to the
# real programs over their pipes; run on demand (tools/fuzz_run.sh) and, briefly with a fixed seed, as a
# test so that the harness keeps working. The main program's targets and the channel divider's are two
# programs: their settings classes share a name.
if(VELKIN_TESTS)
  set(fuzz ${CMAKE_CURRENT_LIST_DIR}/fuzz)
  add_library(velkin_fuzz_harness STATIC ${fuzz}/fuzz_input.cpp ${fuzz}/fuzz_runner.cpp ${fuzz}/fuzz_files.cpp
              ${fuzz}/debugged_child.cpp ${fuzz}/server_pipe.cpp ${fuzz}/server_run.cpp ${fuzz}/client_peer.cpp)
  target_include_directories(velkin_fuzz_harness PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(velkin_fuzz_harness PUBLIC velkin_base velkin_test_support psapi)

  # The far end of the client targets, installed under the name of the program each client starts.
  velkin_program(fuzz_reply_peer GUI ${fuzz}/reply_peer.cpp ${fuzz}/renderer_peer.cpp)
  target_link_libraries(fuzz_reply_peer PRIVATE velkin_base velkin_renderer_protocol)

  # The allocation meter replaces operator new, so it is part of each program itself.
  velkin_program(fuzz CONSOLE ${fuzz}/fuzz_main.cpp ${fuzz}/alloc_meter.cpp ${fuzz}/main_targets.cpp
                 ${fuzz}/target_profiles.cpp ${fuzz}/target_settings.cpp ${fuzz}/target_lang.cpp
                 ${fuzz}/target_state_files.cpp ${fuzz}/target_saver.cpp ${fuzz}/target_plugin_host.cpp
                 ${fuzz}/target_player.cpp ${fuzz}/target_player_client.cpp
                 ${fuzz}/target_plugin_host_client.cpp ${fuzz}/target_zip_helper_link.cpp
                 ${fuzz}/target_everything_list.cpp ${fuzz}/target_store_files.cpp
                 ${fuzz}/target_thumb_cache.cpp ${fuzz}/target_renderer.cpp ${fuzz}/target_renderer_client.cpp
                 ${PROJECT_SOURCE_DIR}/tests/core/settings/chd_test_support.cpp)
  target_link_libraries(fuzz PRIVATE velkin_fuzz_harness velkin_settings velkin_ui_device
                        velkin_filesys_test_support velkin_viewer velkin_navigation velkin_resources velkin_profile velkin_player_view velkin_sandbox_client velkin_renderer_protocol strmiids)
  add_dependencies(fuzz velkin_player_saver velkin_player_susie_host velkin_player_dot_net_host tiny_picture tiny_archive
                   velkin_player_player velkin_player_wasapi_renderer fuzz_reply_peer)

  velkin_program(fuzz_ch_div CONSOLE ${fuzz}/fuzz_main.cpp ${fuzz}/alloc_meter.cpp ${fuzz}/ch_div_targets.cpp
                 ${fuzz}/target_ch_div_ini.cpp)
  target_link_libraries(fuzz_ch_div PRIVATE velkin_fuzz_harness velkin_ch_div_settings velkin_test_support)

  # The short fixed-seed runs: every target with a few inputs, so that a broken harness or a new fault
  # on the seeds' paths shows in the test run; the long runs are tools/fuzz_run.sh.
  # The targets that start programs and those that only read files are two tests: only the first needs
  # the desktop and the sink to itself.
  add_test(NAME fuzz_smoke COMMAND fuzz pipes --seed 1 --inputs 1000 --pipe-inputs 3)
  add_test(NAME fuzz_files_smoke COMMAND fuzz files --seed 1 --inputs 1000)
  add_test(NAME fuzz_ch_div_smoke COMMAND fuzz_ch_div all --seed 1 --inputs 1000)
  set_tests_properties(fuzz_smoke PROPERTIES TIMEOUT 300)
  # All on one processor: 115-300 s, most of it the settings files' readers (7-20 inputs/s under load).
  set_tests_properties(fuzz_files_smoke PROPERTIES TIMEOUT 600)
  # 15-75 s on a loaded machine. In full runs it and the file targets' run each printed their whole table
  # and then ran into their limits: Wine's desktop process, started by whichever program first needed the
  # desktop, held their output open (tools/stand_ins/desktop_keeper.cpp now holds the desktop instead).
  set_tests_properties(fuzz_ch_div_smoke PROPERTIES TIMEOUT 150)
  # A mutated command stream may start a built graph, whose short tone then plays into the sink; and
  # screenshot and window tests that ran beside its programs failed: it takes the desktop's lock too.
  set_tests_properties(fuzz_smoke PROPERTIES RESOURCE_LOCK "null_sink;desktop_input")
endif()
