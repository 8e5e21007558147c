# Tests of the main window's frame controls: the pin button and the splitter bar. They move the cursor
# and take the capture: they share the desktop-input lock with the other tests that do.
velkin_test(ui_frame_controls_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_controls_test.cpp
            LIBS velkin_ui_widget_test_support velkin_resources ole32)
set_tests_properties(ui_frame_controls_test PROPERTIES RESOURCE_LOCK desktop_input)
