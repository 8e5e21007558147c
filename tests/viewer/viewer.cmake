# Image viewer tests. The shader and view tests run on Wine's Direct3D 11 (Mesa's software renderer) on
# the virtual display that the test runner starts.
velkin_test(viewer_shader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_test.cpp
            LIBS velkin_viewer velkin_ui_test_support velkin_resources dxgi d3d11)
