# Tests of the toolkit's glows, tooltips, scroll bar, trackbar and number fields. The controls' tests
# press, capture, focus and move the cursor: they share the desktop-input lock with the other tests that do.
velkin_test(ui_shadow_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/shadow_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tooltips_test.cpp
            LIBS velkin_ui_widget_test_support velkin_resources)
# It checks which window is next below a glow: other programs raising their windows in a shared session
# left one of theirs between the glow and its window.
set_tests_properties(ui_shadow_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(ui_controls_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/scrollbar_test.cpp ${CMAKE_CURRENT_LIST_DIR}/trackbar_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/number_field_test.cpp ${CMAKE_CURRENT_LIST_DIR}/controls_screenshot_test.cpp
            LIBS velkin_ui_widget_test_support velkin_resources)
set_tests_properties(ui_controls_test PROPERTIES RESOURCE_LOCK desktop_input)
