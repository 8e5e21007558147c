# The folder tree: its items on generated folders, its rows and hit test, its input and drags, and its
# frame, each on a plain frame that records what the tree asks of the main window.
add_library(velkin_tree_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/tree_support.cpp)
target_link_libraries(velkin_tree_test_support PUBLIC velkin_navigation velkin_core velkin_ui_widget_test_support
                      velkin_ui_test_support velkin_loop_test_support velkin_playlist_nodes_test_support gtest)
velkin_test(navigation_tree_model_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_model_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
velkin_test(navigation_tree_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_layout_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# Clicks with Ctrl set the thread's keyboard state; the drag window's placement reads the screen.
velkin_test(navigation_tree_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_input_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# It activates its frames, which takes the keyboard focus from the windows of other tests.
set_tests_properties(navigation_tree_input_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(navigation_tree_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_window_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# The pinned folders: "pin.bin" files from fixtures/make_pin_fixtures.py (copied beside the tests) read
# and written back through the real saver, pins in the trees, and the trees following shell, playlist
# and saved-search changes delivered through the change notifier.
file(GLOB velkin_pin_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures/*.bin)
foreach(fixture IN LISTS velkin_pin_fixtures)
  get_filename_component(name ${fixture} NAME)
  configure_file(${fixture} ${CMAKE_BINARY_DIR}/bin/fixtures/${name} COPYONLY)
endforeach()
velkin_test(navigation_pin_file_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/pin_file_test.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/saver_support.cpp
            LIBS velkin_navigation velkin_core velkin_resources
            DEPENDS velkin_player_saver
            TIMEOUT 240)
velkin_test(navigation_pin_tree_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pin_tree_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
velkin_test(navigation_tree_changes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_changes_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# Pins in archives of a stand-in plug-in whose listing sleeps, through the real plug-in host.
velkin_test(navigation_pin_slow_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pin_slow_test.cpp
            LIBS velkin_tree_test_support velkin_slow_archive_test_support velkin_resources
            DEPENDS velkin_player_susie_host slow_archive TIMEOUT 240)
velkin_test(navigation_pin_program_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pin_program_test.cpp
            LIBS velkin_core velkin_ui_test_support velkin_slow_archive_test_support velkin_resources
            DEPENDS velkin_player_x86 slow_archive TIMEOUT 240)
set_tests_properties(navigation_pin_program_test PROPERTIES RESOURCE_LOCK desktop_input)
# The real program started on a folder below a drive; its tree read from the screen after real input.
velkin_test(navigation_tree_command_line_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_command_line_test.cpp
            LIBS velkin_ui_test_support velkin_resources DEPENDS velkin_player_x86 TIMEOUT 240)
set_tests_properties(navigation_tree_command_line_test PROPERTIES RESOURCE_LOCK desktop_input)
# The address bar's drop-down list on given paths and generated folders, on the trees' plain frame.
velkin_test(navigation_address_popup_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_popup_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# The address bar on the trees' plain frame: layout at two DPIs, history, toolbars, editing and owners.
velkin_test(navigation_address_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_window_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# Both move the keyboard focus (the list takes it when it opens, the editor when typing starts).
set_tests_properties(navigation_address_popup_test navigation_address_window_test PROPERTIES RESOURCE_LOCK desktop_input)
# Suggestions under the address bar's editor on generated folders; the editor keeps the focus.
velkin_test(navigation_address_suggest_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_suggest_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
set_tests_properties(navigation_address_suggest_test PROPERTIES RESOURCE_LOCK desktop_input)
# The icon threads of the tree, the pop-up and the bar; the screenshot reads the screen.
velkin_test(navigation_icon_threads_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/icon_threads_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
set_tests_properties(navigation_icon_threads_test PROPERTIES RESOURCE_LOCK desktop_input)
# The address bar's drag and drop and its following of shell and playlist changes.
velkin_test(navigation_address_changes_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/address_changes_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
