# Test runs use several Wine sessions side by side (tools/wine_session.sh): each has its own display,
# wineserver and sound server, so the focus, the clipboard, fixed window and mutex names and the null
# sink belong to one session. A test that locks one of those needs a session to itself: it asks ctest
# for one "session" resource instead of the lock, so as many such tests run at once as there are
# sessions. Without ctest's resource allocation, tools/wine_test.sh takes one lock for all of them.
set(VELKIN_SESSION_LOCKS desktop_input default_app_name overlay_window null_sink clipboard everything_tool)

# The tests' measured times (tools/test_times.txt), one global property per test.
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/tools/test_times.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/test_times.txt velkin_test_times REGEX "^[A-Za-z0-9_]+ [0-9]+$")
foreach(line IN LISTS velkin_test_times)
  string(REPLACE " " ";" pair "${line}")
  list(GET pair 0 name)
  list(GET pair 1 seconds)
  set_property(GLOBAL PROPERTY VELKIN_TEST_TIME_${name} ${seconds})
endforeach()

# Called at the end of each folder that declares tests, once they all exist. A test's cost (the order
# in which ctest starts them on a fresh build, longest first) is its measured time, or its time-out when
# it has none, unless it names one: with time-outs alone, tests of a minute that share the default
# time-out with short ones could start last and hold the run's end.
function(velkin_assign_test_sessions)
  get_property(tests DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} COST cost)
    get_test_property(${test} TIMEOUT timeout)
    get_property(measured GLOBAL PROPERTY VELKIN_TEST_TIME_${test})
    if(NOT cost AND NOT "${measured}" STREQUAL "")
      set_tests_properties(${test} PROPERTIES COST ${measured})
    elseif(NOT cost AND timeout)
      set_tests_properties(${test} PROPERTIES COST ${timeout})
    endif()
    get_test_property(${test} RESOURCE_LOCK locks)
    if(NOT locks)
      continue()
    endif()
    set(kept)
    set(session OFF)
    foreach(lock IN LISTS locks)
      if(lock IN_LIST VELKIN_SESSION_LOCKS)
        set(session ON)
      else()
        list(APPEND kept ${lock})
      endif()
    endforeach()
    if(NOT session)
      continue()
    endif()
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${kept}" RESOURCE_GROUPS "session:1")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT VELKIN_SESSION_TEST=1)
  endforeach()
endfunction()
