# Helpers for the project's targets.

# velkin_program(<target> GUI|CONSOLE <sources...>): one deliverable or stand-in program.
function(velkin_program target kind)
  add_executable(${target} ${ARGN})
  if(kind STREQUAL "GUI")
    target_link_options(${target} PRIVATE -mwindows -municode)
  else()
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()

# velkin_test(<target> SOURCES <files...> LIBS <libs...> [TIMEOUT s] [DEPENDS <targets...>]):
# a GoogleTest program run by ctest under Wine. DEPENDS names programs the test starts.
function(velkin_test target)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBS} velkin_test_support gtest gtest_main)
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
