# Tests of the pop-up menus, the menu bar and the toolbar. Modal menus take the activation and the menu
# bar moves the focus: they share the desktop-input lock with the other tests that do.
velkin_test(ui_menus_test
            SOURCES ${CMAKE_CURRENT_LIST_DIR}/popupmenu_test.cpp ${CMAKE_CURRENT_LIST_DIR}/menubar_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/toolbar_test.cpp ${CMAKE_CURRENT_LIST_DIR}/menus_screenshot_test.cpp
            LIBS velkin_ui_widget_test_support velkin_resources)
set_tests_properties(ui_menus_test PROPERTIES RESOURCE_LOCK desktop_input)
