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

# velkin_test(<name> SOURCES <files...> LIBS <libs...> [TIMEOUT s] [DEPENDS <targets...>] [ALONE]):
# a GoogleTest test run by ctest under Wine. DEPENDS names programs the test starts.
# The tests of one subsystem's folder (its sub-folders included) that link the same libraries share one
# program: fewer, larger compiles and links. Each test keeps its own ctest entry, which runs only the
# suites its own files define (so a failure names one test, and each entry still gets a fresh process),
# and a build target of its name.
# A test whose program is named elsewhere (another ctest entry runs it, or it has compile definitions of
# its own) says ALONE and gets a program of its name; so does a test whose suite names another test of
# the group already uses.
function(velkin_test name)
  cmake_parse_arguments(T "ALONE" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(suites)
  foreach(src IN LISTS T_SOURCES)
    file(STRINGS ${src} lines REGEX "^(TEST|TEST_F|TEST_P|INSTANTIATE_TEST_SUITE_P)\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^TEST(_F|_P)?\\( *([A-Za-z0-9_]+) *,")
        list(APPEND suites ${CMAKE_MATCH_2})
      elseif(line MATCHES "^INSTANTIATE_TEST_SUITE_P\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+)")
        list(APPEND suites ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)

  # The subsystem's folder: the first under tests/, whichever of its sub-folders declares the test.
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_LIST_DIR})
  string(REGEX REPLACE "/.*" "" folder "${folder}")
  set(libs ${T_LIBS})
  list(SORT libs)
  string(MD5 key "${folder}|${libs}")
  get_property(program GLOBAL PROPERTY VELKIN_TEST_GROUP_${key})
  get_property(taken GLOBAL PROPERTY VELKIN_TEST_SUITES_${key})
  set(alone ${T_ALONE})
  if(NOT suites)
    set(alone ON)
  endif()
  foreach(suite IN LISTS suites)
    if(suite IN_LIST taken)
      set(alone ON)
    endif()
  endforeach()

  if(alone)
    set(program ${name})
    add_executable(${program} ${T_SOURCES})
    target_link_libraries(${program} PRIVATE ${T_LIBS} velkin_test_support gtest gtest_main)
    add_test(NAME ${name} COMMAND ${program} --gtest_color=no)
  else()
    if(NOT program)
      get_property(count GLOBAL PROPERTY VELKIN_TEST_GROUPS_${folder})
      math(EXPR count "${count} + 1")
      set_property(GLOBAL PROPERTY VELKIN_TEST_GROUPS_${folder} ${count})
      set(program ${folder}_tests_${count})
      set_property(GLOBAL PROPERTY VELKIN_TEST_GROUP_${key} ${program})
      add_executable(${program})
      target_link_libraries(${program} PRIVATE ${T_LIBS} velkin_test_support gtest gtest_main)
    endif()
    get_target_property(have ${program} SOURCES)
    foreach(src IN LISTS T_SOURCES)
      if(NOT src IN_LIST have)
        target_sources(${program} PRIVATE ${src})
      endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY VELKIN_TEST_SUITES_${key} ${suites})
    list(TRANSFORM suites APPEND ".*")
    string(REPLACE ";" ":" filter "${suites}")
    add_test(NAME ${name} COMMAND ${program} --gtest_color=no --gtest_filter=${filter})
    add_custom_target(${name})
    add_dependencies(${name} ${program})
  endif()
  # Every test program checks that window calls come from the window's own thread
  # (tests/support/window_thread_guard.cpp), that no window procedure's exception crosses the
  # system's frames (tests/support/system_frame_guard.cpp) and that its UTF-8 conversions keep Windows'
  # rules (tests/support/utf8_conversion_guard.cpp); each archive member is linked by its anchor.
  foreach(anchor velkin_window_thread_guard velkin_system_frame_guard velkin_utf8_conversion_guard)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      target_link_options(${program} PRIVATE "LINKER:-u,_${anchor}")
    else()
      target_link_options(${program} PRIVATE "LINKER:-u,${anchor}")
    endif()
  endforeach()
  if(T_DEPENDS)
    add_dependencies(${program} ${T_DEPENDS})
  endif()
  # The folders whose code keeps 16-aligned types on the heap run on an allocator whose plain new gives
  # blocks at 8 mod 16, as 32-bit msvcrt's may (tests/support/misaligned_new.cpp).
  if(folder IN_LIST VELKIN_MISALIGNED_NEW_FOLDERS)
    get_target_property(linked ${program} LINK_LIBRARIES)
    if(NOT velkin_misaligned_new IN_LIST linked)
      target_link_libraries(${program} PRIVATE velkin_misaligned_new)
    endif()
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
