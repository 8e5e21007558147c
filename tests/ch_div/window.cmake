# The channel divider's main window and program. The slider and menu rules need no window. The window in the
# test process shows itself activated and opens menus: it shares the desktop-input lock; with the real
# engine it plays into the session's sinks and shares their lock too. The real program is started in
# sandboxes; its window is shown activated.
velkin_test(ch_div_window_rules_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_rules_test.cpp LIBS velkin_ch_div_window)
velkin_test(ch_div_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
  LIBS velkin_ch_div_window velkin_ui_widget_test_support velkin_resources)
set_tests_properties(ch_div_window_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(ch_div_engine_control_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_control_test.cpp
  LIBS velkin_ch_div_window velkin_ui_test_support velkin_resources TIMEOUT 240)
set_tests_properties(ch_div_engine_control_test PROPERTIES RESOURCE_LOCK "null_sink;desktop_input")
velkin_test(ch_div_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_test.cpp ${PROJECT_SOURCE_DIR}/tests/core/settings/settings_files.cpp
  LIBS velkin_ui_test_support velkin_profile DEPENDS velkin_player_ch_div TIMEOUT 180)
# Its Play opens the 7.1 sink before the input refuses.
set_tests_properties(ch_div_program_test PROPERTIES RESOURCE_LOCK "desktop_input;null_sink")
# The main window's class and title are fixed and the overlay looks for them: these share the overlay tests'
# lock, so that no overlay under test takes one of them for the owner its harness plays.
set_property(TEST ch_div_window_test ch_div_engine_control_test ch_div_program_test
  APPEND PROPERTY RESOURCE_LOCK overlay_window)
# The deliverable itself is the 32-bit build: check its image header on the host.
if(VELKIN_X86_BIN_DIR)
  add_test(NAME ch_div_deliverable_is_a_32_bit_gui_program
    COMMAND ${CMAKE_COMMAND} -DEXE=${VELKIN_X86_BIN_DIR}/velkin_player_ch_div.exe
            -P ${PROJECT_SOURCE_DIR}/tests/core/scripts/pe_header_check.cmake)
endif()
# The channel divider's settings window in the test process, over the settings of the default application
# name; it lists the session's endpoints.
velkin_test(ch_div_config_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_window_test.cpp
  LIBS velkin_ch_div_config velkin_ui_widget_test_support velkin_resources)
set_tests_properties(ch_div_config_window_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name;overlay_window")
# The real program's settings window in sandboxes, with screenshots of its own pages.
velkin_test(ch_div_config_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_program_test.cpp ${PROJECT_SOURCE_DIR}/tests/core/settings/settings_files.cpp
  LIBS velkin_ui_test_support DEPENDS velkin_player_ch_div TIMEOUT 180)
set_tests_properties(ch_div_config_program_test PROPERTIES RESOURCE_LOCK "desktop_input;overlay_window")
# The profile editor of that window driving the real engine on the session's sinks.
velkin_test(ch_div_config_engine_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_engine_test.cpp
  LIBS velkin_ch_div_config velkin_ui_widget_test_support velkin_resources TIMEOUT 240)
set_tests_properties(ch_div_config_engine_test PROPERTIES RESOURCE_LOCK "null_sink;desktop_input;default_app_name;overlay_window")
