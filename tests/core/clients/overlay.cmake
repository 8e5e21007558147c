# The overlay client with the stand-in overlay. The overlay's control window has a fixed class and
# title (not derived from the application name), so every test that shows one takes the lock
# "overlay_window"; this one also sends real mouse input and takes "desktop_input" as well.
velkin_test(moving_hatch_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/moving_hatch_test.cpp
  LIBS velkin_overlay_client velkin_core DEPENDS moving_hatch_stand_in)
set_tests_properties(moving_hatch_test PROPERTIES RESOURCE_LOCK "overlay_window;desktop_input")
