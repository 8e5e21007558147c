# The plug-in host client: pools of the tests' own over sandboxes with the real host and the stand-in
# plug-ins, or with the hostile stand-in host under the host's file name.
add_library(velkin_sandbox_client_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sandbox_client_support.cpp ${PROJECT_SOURCE_DIR}/tests/helpers/plugin_host_support.cpp)
target_link_libraries(velkin_sandbox_client_test_support PUBLIC velkin_sandbox_client velkin_test_support)
velkin_test(sandbox_client_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/sandbox_client_test.cpp
  LIBS velkin_sandbox_client_test_support
  DEPENDS velkin_player_susie_host tiny_picture hang tiny_archive seven_zip_stand_in TIMEOUT 240)
foreach(name sandbox_pool_test sandbox_retry_test sandbox_replies_test)
  velkin_test(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    LIBS velkin_sandbox_client_test_support DEPENDS hostile_host TIMEOUT 240)
endforeach()
