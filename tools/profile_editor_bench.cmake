# The profile editor's build and scroll times under Wine.
if(VELKIN_TESTS)
  velkin_program(profile_editor_bench CONSOLE ${CMAKE_CURRENT_LIST_DIR}/bench/profile_editor_bench.cpp)
  target_link_libraries(profile_editor_bench PRIVATE velkin_config_window velkin_resources)
endif()
