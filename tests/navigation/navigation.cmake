# The folder tree: its items on generated folders, its rows and hit test, its input and drags, and its
# frame, each on a plain frame that records what the tree asks of the main window.
add_library(velkin_tree_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/tree_support.cpp)
target_link_libraries(velkin_tree_test_support PUBLIC velkin_navigation velkin_core velkin_ui_widget_test_support
                      velkin_ui_test_support velkin_test_support gtest)
velkin_test(navigation_tree_model_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_model_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
velkin_test(navigation_tree_layout_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_layout_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
# Clicks with Ctrl set the thread's keyboard state; the drag window's placement reads the screen.
velkin_test(navigation_tree_input_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_input_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
velkin_test(navigation_tree_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_window_test.cpp
            LIBS velkin_tree_test_support velkin_resources)
