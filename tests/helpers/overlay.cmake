# The overlay process: its pieces in one process (grid arithmetic, the hatch drawn on the GPU, its
# shaders, the watchdog), and the program itself under a harness that plays both owners. The process
# tests use the program's fixed window and mutex names and play the channel divider's fixed main window, so
# they take the lock "overlay_window" (as every test that runs an overlay, a stand-in of it or a channel
# divider main window does); those that move the real mouse also take "desktop_input".
# The library needs a capture: the parts test links the stand-in, as the twin does.
velkin_test(overlay_parts_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_parts_test.cpp ${PROJECT_SOURCE_DIR}/tools/stand_ins/capture_stand_in.cpp
            LIBS velkin_overlay velkin_moving_hatch_resources)
add_library(velkin_overlay_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/overlay_support.cpp)
target_link_libraries(velkin_overlay_test_support PUBLIC velkin_test_support velkin_ui_test_support gdi32)
velkin_test(overlay_life_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_life_test.cpp
            LIBS velkin_overlay_test_support
            DEPENDS moving_hatch_twin velkin_player_moving_hatch plain_window_probe TIMEOUT 240)
# Its overlay copies lie over the screen where the toolkit's hover tests point: it takes their lock too.
set_tests_properties(overlay_life_test PROPERTIES RESOURCE_LOCK "overlay_window;desktop_input")
velkin_test(overlay_drag_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_drag_test.cpp
            LIBS velkin_overlay_test_support
            DEPENDS moving_hatch_twin plain_window_probe TIMEOUT 240)
set_tests_properties(overlay_drag_test PROPERTIES RESOURCE_LOCK "overlay_window;desktop_input")
# The deliverable itself is the 32-bit build: check its image header on the host.
if(VELKIN_X86_BIN_DIR)
  add_test(NAME overlay_program_is_a_32_bit_gui_program
    COMMAND ${CMAKE_COMMAND} -DEXE=${VELKIN_X86_BIN_DIR}/velkin_player_moving_hatch.exe
            -P ${PROJECT_SOURCE_DIR}/tests/core/scripts/pe_header_check.cmake)
endif()
