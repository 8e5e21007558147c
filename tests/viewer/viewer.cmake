# Image viewer tests. The shader and view tests run on Wine's Direct3D 11 (Mesa's software renderer) on
# the virtual display that the test runner starts.
velkin_test(viewer_shader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_test.cpp
            LIBS velkin_viewer velkin_ui_test_support velkin_resources dxgi d3d11)
add_library(velkin_viewer_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/view_support.cpp)
target_link_libraries(velkin_viewer_test_support PUBLIC velkin_viewer velkin_ui_widget_test_support
                                                        velkin_ui_test_support velkin_test_support)
velkin_test(viewer_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
            LIBS velkin_viewer_test_support velkin_resources dxgi d3d11)
velkin_test(viewer_loader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader_test.cpp
            LIBS velkin_viewer_test_support velkin_sandbox_client_test_support velkin_resources windowscodecs
            DEPENDS velkin_player_susie_host hang hostile_host TIMEOUT 240)
velkin_test(viewer_widening_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/widen_test.cpp LIBS velkin_viewer)
velkin_test(viewer_pages_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pages_support.cpp
            LIBS velkin_viewer_test_support velkin_resources dxgi d3d11)
