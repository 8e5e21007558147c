# The file system: item paths, the playlist tree, its state files and the object itself. The golden
# records and playlist files (fixtures/make_playlist_fixtures.py) are copied beside the test programs.
file(GLOB velkin_filesys_fixtures ${CMAKE_CURRENT_LIST_DIR}/fixtures/*.bin)
foreach(fixture IN LISTS velkin_filesys_fixtures)
  get_filename_component(name ${fixture} NAME)
  configure_file(${fixture} ${CMAKE_BINARY_DIR}/bin/fixtures/${name} COPYONLY)
endforeach()
add_library(velkin_filesys_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/filesys_test_support.cpp)
target_link_libraries(velkin_filesys_test_support PUBLIC velkin_filesys velkin_playlist_nodes_test_support)

velkin_test(filesys_tree_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tree_test.cpp
            LIBS velkin_filesys_test_support)
# These build the file system, which loads its icons from the program's own resources.
velkin_test(filesys_path_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
velkin_test(filesys_state_files_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/state_files_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
velkin_test(filesys_object_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/object_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
velkin_test(filesys_saver_round_trip_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/saver_round_trip_test.cpp
            LIBS velkin_filesys_test_support velkin_resources
            DEPENDS filesys_probe velkin_player_saver TIMEOUT 240)
velkin_test(filesys_names_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/names_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
velkin_test(filesys_resolve_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/resolve_test.cpp
            LIBS velkin_filesys_test_support velkin_resources DEPENDS filesys_probe TIMEOUT 180)
# Its probe shows the activated fatal-error report, which would take the activation from the tests that need it.
set_tests_properties(filesys_resolve_test PROPERTIES RESOURCE_LOCK desktop_input)
velkin_test(filesys_network_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/network_test.cpp
            LIBS velkin_filesys_test_support)
velkin_test(filesys_children_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/children_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
velkin_test(filesys_icons_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/icons_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
# The search tool's stand-in owns a window of a fixed class: one test at a time may run one, and the
# test of a missing tool needs none running.
add_library(velkin_everything_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/everything_support.cpp)
target_link_libraries(velkin_everything_test_support PUBLIC velkin_test_support)
velkin_test(filesys_everything_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/everything_test.cpp
            LIBS velkin_filesys_test_support velkin_everything_test_support velkin_core velkin_resources
            DEPENDS everything_stand_in TIMEOUT 240)
set_tests_properties(filesys_everything_test PROPERTIES RESOURCE_LOCK everything_tool)
# Playlist refreshes, windows and shell changes pump the test thread's messages for async operations.
add_library(velkin_playlist_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/playlist_support.cpp)
target_link_libraries(velkin_playlist_test_support PUBLIC velkin_filesys_test_support velkin_loop_test_support)
velkin_test(filesys_playlist_updates_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/playlist_updates_test.cpp
            LIBS velkin_playlist_test_support velkin_resources)
# Shell changes wait for busy plug-in hosts of a pool of the test's own (the hostile stand-in host).
velkin_test(filesys_shell_change_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_change_test.cpp
            LIBS velkin_playlist_test_support velkin_sandbox_client_test_support velkin_resources
            DEPENDS hostile_host TIMEOUT 180)
velkin_test(filesys_file_info_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_info_test.cpp
            LIBS velkin_playlist_test_support velkin_resources)
# Undoable playlist edits; the names of the commands come from a language file of the test's own.
velkin_test(filesys_pl_commands_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pl_commands_test.cpp
            LIBS velkin_playlist_test_support velkin_ui_device velkin_resources)
# Shell file operations copy and delete files of the test's own folder on pool threads.
velkin_test(filesys_sh_file_operation_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sh_file_operation_test.cpp
            LIBS velkin_playlist_test_support)
# Archives and external commands, read through real plug-in hosts (or the hostile stand-in host) of
# pools of the tests' own.
add_library(velkin_archive_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/archive_support.cpp)
target_link_libraries(velkin_archive_test_support PUBLIC velkin_playlist_test_support velkin_sandbox_client_test_support)
add_library(velkin_slow_archive_test_support STATIC ${CMAKE_CURRENT_LIST_DIR}/slow_archive_support.cpp)
target_link_libraries(velkin_slow_archive_test_support PUBLIC velkin_archive_test_support)
velkin_test(filesys_archives_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/archives_test.cpp
            LIBS velkin_archive_test_support velkin_resources
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in hostile_host TIMEOUT 240)
velkin_test(filesys_ex_command_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ex_command_test.cpp
            LIBS velkin_archive_test_support velkin_resources
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in hostile_host args_echo TIMEOUT 240)
# Pictures widened to 32 bits.
velkin_test(filesys_picture_convert_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/picture_convert_test.cpp
            LIBS velkin_filesys_test_support)
# The thumbnail cache on index and data files written from their layout.
velkin_test(filesys_thumb_cache_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumb_cache_test.cpp
            LIBS velkin_filesys_test_support)
# Thumbnails of decoded pictures and shell thumbnails, the cache's JPEG and PNG, and the imaging
# round trip.
velkin_test(filesys_thumb_pictures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumb_pictures_test.cpp
            LIBS velkin_filesys_test_support velkin_resources)
# Thumbnails through real plug-in hosts of a pool of the test's own, with the stand-in archive plug-in.
velkin_test(filesys_thumbs_host_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/thumbs_host_test.cpp
            LIBS velkin_archive_test_support velkin_resources
            DEPENDS velkin_player_susie_host tiny_archive seven_zip_stand_in TIMEOUT 240)
