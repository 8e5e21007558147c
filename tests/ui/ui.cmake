# UI toolkit tests. The device tests run on Wine's Direct3D 11 (Mesa's software renderer) on the
# virtual display that the test runner starts.
velkin_test(ui_device_steps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_steps_test.cpp
            LIBS velkin_ui_device velkin_resources)
velkin_test(ui_paint_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/paint_test.cpp
            LIBS velkin_ui_widgets velkin_ui_test_support velkin_resources)
velkin_test(ui_device_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_test.cpp ${CMAKE_CURRENT_LIST_DIR}/dpi_font_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/icon_test.cpp
            LIBS velkin_ui_device velkin_ui_test_support velkin_resources windowscodecs)
velkin_test(ui_text_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp ${CMAKE_CURRENT_LIST_DIR}/key_test.cpp
            LIBS velkin_ui_device)
velkin_test(ui_window_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/hooks_test.cpp ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/window_operation_test.cpp
            LIBS velkin_ui_widgets velkin_ui_test_support velkin_resources velkin_core)
velkin_test(ui_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp LIBS velkin_base DEPENDS ui_probe)
# The paint test's frame and the probe's fatal-error report are shown activated: they would take the
# activation from the tests that need it, so they share the desktop-input lock.
set_tests_properties(ui_paint_test ui_process_test PROPERTIES RESOURCE_LOCK desktop_input)
