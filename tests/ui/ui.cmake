# UI toolkit tests. The device tests run on Wine's Direct3D 11 (Mesa's software renderer) on the
# virtual display that the test runner starts.
velkin_test(ui_device_steps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/device_steps_test.cpp
            LIBS velkin_ui_device velkin_resources)
