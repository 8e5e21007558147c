// The view's timed input steps: the overlay's run of moves and the smooth scroll. Pure; UI thread.
#include "viewer/view/view_input_steps.h"

#include <cmath>

namespace g_t {

bool overlay_move_shows(move_run_t* run, uint32_t now) {
  bool shows = false;
  if (now - run->last_move_time > overlay_pause_ms)
    run->move_start_time = now;
  else if (now - run->move_start_time >= overlay_run_ms)
    shows = true;
  run->last_move_time = now;
  return shows;
}

namespace {

bool within_a_pixel(double x, double y, int target_x, int target_y) {
  return std::fabs(target_x - x) <= 1.0 && std::fabs(target_y - y) <= 1.0;
}

}  // namespace

bool smooth_scroll_steps(double* x, double* y, int target_x, int target_y, uint32_t elapsed) {
  for (uint32_t i = 0; i < elapsed && !within_a_pixel(*x, *y, target_x, target_y); ++i) {
    *x += (target_x - *x) * 0.018;
    *y += (target_y - *y) * 0.018;
  }
  if (!within_a_pixel(*x, *y, target_x, target_y)) return false;
  *x = target_x;
  *y = target_y;
  return true;
}

}  // namespace g_t
