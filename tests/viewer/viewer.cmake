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
# Opening paths and the folder walk on generated folder trees, with async operations on the scheduler's
# window; the position memory and its file.
add_library(velkin_viewer_open_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/open_support.cpp
                                                   ${CMAKE_CURRENT_LIST_DIR}/pages_support.cpp)
target_link_libraries(velkin_viewer_open_test_support PUBLIC velkin_viewer_test_support velkin_core velkin_loop_test_support
                      gtest)
velkin_test(viewer_open_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/open_test.cpp
            LIBS velkin_viewer_open_test_support velkin_resources dxgi d3d11 winmm)
velkin_test(viewer_drop_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drop_test.cpp
            LIBS velkin_viewer_open_test_support velkin_resources dxgi d3d11 winmm)
# With pictures in archives of a stand-in plug-in whose listing sleeps, through the real plug-in host.
velkin_test(viewer_bookmarks_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/bookmarks_test.cpp
            LIBS velkin_viewer_open_test_support velkin_slow_archive_test_support velkin_resources dxgi d3d11 winmm
            DEPENDS velkin_player_susie_host slow_archive TIMEOUT 240)
# "viewer_cm.bin" files from fixtures/make_viewer_fixtures.py (copied beside the tests), and the real saver.
file(GLOB velkin_viewer_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures/*.bin)
foreach(fixture IN LISTS velkin_viewer_fixtures)
  get_filename_component(name ${fixture} NAME)
  configure_file(${fixture} ${CMAKE_BINARY_DIR}/bin/fixtures/${name} COPYONLY)
endforeach()
velkin_test(viewer_memory_file_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/memory_file_test.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/saver_support.cpp
            LIBS velkin_viewer velkin_core velkin_resources
            DEPENDS velkin_player_saver
            TIMEOUT 240)
velkin_test(viewer_drawing_plan_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawing_plan_test.cpp LIBS velkin_viewer)
velkin_test(viewer_render_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pages_support.cpp
            LIBS velkin_viewer_test_support velkin_resources dxgi d3d11)
# The view's input on synthetic messages, and its following of renames and playlist edits.
velkin_test(viewer_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pages_support.cpp
            LIBS velkin_viewer_test_support velkin_resources dxgi d3d11)
velkin_test(viewer_changes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/changes_test.cpp
            LIBS velkin_viewer_open_test_support velkin_resources dxgi d3d11 winmm)
# Their frames are shown on the shared display, where they would lie under the pointer of tests that
# click or find windows by position.
set_tests_properties(viewer_view_test viewer_loader_test viewer_pages_test viewer_open_test viewer_drop_test
                     viewer_bookmarks_test viewer_render_test viewer_input_test viewer_changes_test
                     PROPERTIES RESOURCE_LOCK desktop_input)
# The pane's frame: its strip, menus, commands and options; the small decisions on their own.
velkin_test(viewer_frame_parts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_parts_test.cpp LIBS velkin_viewer)
velkin_test(viewer_frame_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_test.cpp
            LIBS velkin_viewer_open_test_support velkin_resources dxgi d3d11 winmm TIMEOUT 240)
set_tests_properties(viewer_frame_test PROPERTIES RESOURCE_LOCK desktop_input)
# The pane inside a real main window over labelled pictures that real plug-in hosts decode; it shows
# and activates top-level windows and makes the application window under the default application name.
velkin_test(viewer_main_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
            LIBS velkin_main_window_test_support velkin_sandbox_client_test_support velkin_picture_files
                 velkin_ui_test_support velkin_resources
            DEPENDS velkin_player_susie_host TIMEOUT 240)
set_tests_properties(viewer_main_window_test PROPERTIES RESOURCE_LOCK "desktop_input;default_app_name")
# The address space with 16 main windows and a large picture in one viewer; its own program and a
# session to itself, as the other tests that show many windows have.
velkin_test(viewer_address_space_test ALONE
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_space_test.cpp ${CMAKE_CURRENT_LIST_DIR}/address_walk.cpp
            LIBS velkin_main_window_test_support velkin_sandbox_client_test_support velkin_picture_files
                 velkin_resources
            DEPENDS velkin_player_susie_host TIMEOUT 400)
set_tests_properties(viewer_address_space_test PROPERTIES RESOURCE_LOCK desktop_input)
