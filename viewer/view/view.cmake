# The image viewer's view: its window, layout, spreads, page turns, steps, mouse, drop, timer and wait
# overlay; may include viewer/ and the layers below.
target_sources(velkin_viewer PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/viewer_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_view_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_timer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wait_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_pages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_spread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_turns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_status.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screenful_step.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_drop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spread_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/view_input_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/viewer_mouse.cpp
)
