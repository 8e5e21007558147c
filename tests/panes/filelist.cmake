# File-list tests. The drawing tests run on Wine's Direct3D 11 (Mesa's software renderer) on the virtual
# display that the test runner starts.
velkin_test(filelist_drawing_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_blob_test.cpp ${CMAKE_CURRENT_LIST_DIR}/text_texture_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/quad_batch_test.cpp ${CMAKE_CURRENT_LIST_DIR}/eco_timer_test.cpp
            LIBS velkin_filelist_test_support velkin_ui_test_support velkin_resources dxgi)
add_library(velkin_filelist_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/filelist_view_support.cpp)
target_link_libraries(velkin_filelist_test_support PUBLIC velkin_filelist velkin_ui_widget_test_support
                      velkin_ui_test_support velkin_loop_test_support)
velkin_test(filelist_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_view_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/filelist_column_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/filelist_address_test.cpp
            LIBS velkin_filelist_test_support velkin_core velkin_resources dxgi)
# The view's steps around its input and lifetime, one table; its pane's frame is shown like the others.
velkin_test(filelist_steps_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_steps_test.cpp
            LIBS velkin_filelist_test_support velkin_core velkin_resources dxgi)
# The drag test runs a real OLE drag, which reads the buttons of the shared display.
set_tests_properties(filelist_view_test filelist_steps_test PROPERTIES RESOURCE_LOCK desktop_input)
# Navigation and model merges over temporary folders; the shell's notifications reach the view
# through the process's notification window. Paths inside archives are read through real plug-in
# hosts of a pool of the test's own.
velkin_test(filelist_navigation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_navigation_test.cpp
            LIBS velkin_filelist_test_support velkin_archive_test_support velkin_core velkin_resources dxgi
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in TIMEOUT 240)
# Its frame is shown on the shared display, over the windows of tests that read the screen back.
set_tests_properties(filelist_navigation_test PROPERTIES RESOURCE_LOCK desktop_input)
# The loader threads over hand-made items, their loads watched and held up through the load hook;
# thumbnails decoded by real plug-in hosts of a pool of the test's own; the search tool's stand-in,
# whose window has one fixed class name. The close during a loader's call into the UI thread's apartment
# runs in a copy of the test program, which a hang cannot take down with the rest.
velkin_test(filelist_loaders_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_loaders_test.cpp
            LIBS velkin_filelist_test_support velkin_sandbox_client_test_support velkin_everything_test_support
                 velkin_picture_files velkin_core velkin_resources dxgi
            DEPENDS velkin_player_susie_host everything_stand_in hang TIMEOUT 240)
set_tests_properties(filelist_loaders_test PROPERTIES RESOURCE_LOCK everything_tool)
# Painting and the window procedure: back buffers read before Present and saved for a person to look at.
velkin_test(filelist_paint_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_paint_test.cpp
            LIBS velkin_filelist_test_support velkin_core velkin_resources dxgi)
# The pane's frame, tool strip, commands, open actions and information pass over hand-made items and a
# temporary folder. Its frame is shown on the shared display.
velkin_test(filelist_pane_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_pane_test.cpp
            LIBS velkin_filelist_test_support velkin_core velkin_resources dxgi)
set_tests_properties(filelist_pane_test PROPERTIES RESOURCE_LOCK desktop_input)
# The view's input over hand-made items: synthetic mouse, key and wheel messages; the band and the
# wheel read the real cursor, which the tests move.
velkin_test(filelist_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_input_test.cpp
            LIBS velkin_filelist_test_support velkin_dnd_test_support velkin_core velkin_resources dxgi)
set_tests_properties(filelist_input_test PROPERTIES RESOURCE_LOCK desktop_input)
# Renaming, the clipboard and deleting over temporary folders; the delete test answers the shell's
# confirmation, and the shortcut test writes to (and cleans) the desktop folder.
velkin_test(filelist_edit_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_edit_test.cpp
            LIBS velkin_filelist_test_support velkin_playlist_test_support velkin_dnd_test_support velkin_core
                 velkin_resources dxgi)
set_tests_properties(filelist_edit_test PROPERTIES RESOURCE_LOCK "desktop_input;clipboard")
# The context menu read while it is open, with a stand-in shell menu and an external command that runs
# the argument-recording stand-in program.
velkin_test(filelist_context_menu_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/filelist_context_menu_test.cpp
            LIBS velkin_filelist_test_support velkin_archive_test_support velkin_core velkin_resources dxgi
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in args_echo TIMEOUT 240)
# The menu is a real pop-up on the shared display and is driven with keys.
set_tests_properties(filelist_context_menu_test PROPERTIES RESOURCE_LOCK desktop_input)
