# The playlist view and pane on two plain frames over a playlist tree built by hand: rows, scrolling, hit
# test, input, selection, renaming, actions, painting, the icon loader threads, the tool strip, searches,
# the properties dialog and the drop target.
add_library(velkin_playlist_view_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/playlist_support.cpp)
target_link_libraries(velkin_playlist_view_test_support PUBLIC velkin_playlist velkin_core velkin_ui_widget_test_support
                      velkin_ui_test_support velkin_loop_test_support velkin_playlist_nodes_test_support gtest)
velkin_test(playlist_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_view_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/playlist_actions_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/playlist_icons_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/playlist_pane_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/playlist_drop_test.cpp
            LIBS velkin_playlist_view_test_support velkin_dnd_test_support velkin_resources)
# Copying paths uses the clipboard; the Shift and Ctrl clicks set the thread's keyboard state.
set_tests_properties(playlist_view_test PROPERTIES RESOURCE_LOCK "desktop_input;clipboard")
# The full search asks the stand-in of the Everything tool.
velkin_test(playlist_search_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_search_test.cpp
            LIBS velkin_playlist_view_test_support velkin_everything_test_support velkin_resources
            DEPENDS everything_stand_in TIMEOUT 240)
set_tests_properties(playlist_search_test PROPERTIES RESOURCE_LOCK "desktop_input;everything_tool")
