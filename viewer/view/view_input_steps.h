// The view's input steps that hang on time: when a run of mouse moves shows the overlay, and how far
// the smooth scroll has come. Pure functions over clock milliseconds (timeGetTime's count, which wraps:
// only differences are compared). UI thread.
#pragma once
#include <cstdint>

namespace g_t {

// A run of mouse moves: the time of the previous move and the time the run began.
struct move_run_t {
  uint32_t last_move_time = 0;
  uint32_t move_start_time = 0;
};

constexpr uint32_t overlay_pause_ms = 100;  // a longer pause between moves starts a new run
constexpr uint32_t overlay_run_ms = 500;    // a run this long shows the overlay
constexpr uint32_t overlay_hide_ms = 200;   // the overlay goes this long after the last move

// One mouse move at `now`; true when it completes a run of overlay_run_ms.
bool overlay_move_shows(move_run_t* run, uint32_t now);

// `elapsed` smooth-scroll steps of the offset (x, y) towards the target, each 1.8 % of the distance
// left. Once both axes are within 1 pixel the offset snaps onto the target and the result is true;
// the remaining steps are not taken (after a long stall they would change nothing).
bool smooth_scroll_steps(double* x, double* y, int target_x, int target_y, uint32_t elapsed);

}  // namespace g_t
