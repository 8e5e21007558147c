// The view's dirty-rectangle timer: loader threads hand in the rectangles of finished items and the
// window is invalidated at most once per interval while any loader is busy. set_timer, kill_timer and
// invalidate_rect come from loader threads, on_timer from the UI thread (WM_TIMER) and from kill_timer;
// the program-wide lock serialises them. The window timer itself is armed and killed by the window's
// thread, to which the loaders post (core/async/posted_timer.h).
#pragma once
#include <windows.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace g_t {

class eco_timer_t {
 public:
  eco_timer_t(HWND window, uint32_t timer_id, uint32_t interval);
  eco_timer_t(const eco_timer_t&) = delete;
  eco_timer_t& operator=(const eco_timer_t&) = delete;

  // Worker `id` became busy: the first busy worker has the window timer started.
  void set_timer(uint32_t id);
  // Worker `id` finished its pass: when none is left busy the timer is stopped and what was collected is
  // shown at once.
  void kill_timer(uint32_t id);
  // `r` (client coordinates) needs repainting: cut to the client area and joined to the pending rectangle.
  void invalidate_rect(const RECT* r);
  // Invalidates the pending rectangle, if any, and starts collecting anew.
  void on_timer();

  HWND window;
  uint32_t timer_id;
  uint32_t interval;  // ms
  std::vector<uint32_t> busy_ids;  // each at most once
  CRITICAL_SECTION* lock;
  // Bounding rectangle of what was added since the last flush; inverted (nothing) after a flush, so
  // that a repaint covers only what was added.
  RECT pending;

  static constexpr RECT nothing = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
};

}  // namespace g_t
