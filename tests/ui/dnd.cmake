# Tests of drag and drop: the data objects (archive members through real plug-in hosts with the stand-in
# plug-ins), the drop target called as OLE calls it, and the status bar with a real drag. The status bar
# moves the cursor and uses the clipboard: it shares the desktop-input lock and the clipboard's.
add_library(velkin_dnd_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/dnd_support.cpp)
target_link_libraries(velkin_dnd_test_support PUBLIC velkin_ui_dnd velkin_ui_widget_test_support
  velkin_playlist_test_support)
velkin_test(ui_data_objects_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_objects_test.cpp
                                          ${CMAKE_CURRENT_LIST_DIR}/archive_drops_test.cpp
            LIBS velkin_dnd_test_support velkin_archive_test_support velkin_resources
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in TIMEOUT 240)
velkin_test(ui_drop_target_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/drop_target_test.cpp
            LIBS velkin_dnd_test_support velkin_resources TIMEOUT 240)
set_tests_properties(ui_drop_target_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(ui_statusbar_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/statusbar_test.cpp
            LIBS velkin_dnd_test_support velkin_resources TIMEOUT 240)
set_tests_properties(ui_statusbar_test PROPERTIES RESOURCE_LOCK "desktop_input;clipboard")
