// The image viewer's frame timer: a thread that posts WM_TIMER 10 to the view every 16 ms while armed.
// Armed and disarmed on the UI thread; the ticks come from the timer's own thread.
#pragma once
#include <windows.h>

#include <atomic>

#include "core/base/handles.h"

namespace g_t {

class viewer_timer_t {
 public:
  static constexpr UINT_PTR timer_id = 10;
  static constexpr DWORD period_ms = 16;

  explicit viewer_timer_t(HWND window);
  // Stops the thread and waits for its end; one tick may still be posted before that.
  ~viewer_timer_t();
  viewer_timer_t(const viewer_timer_t&) = delete;
  viewer_timer_t& operator=(const viewer_timer_t&) = delete;

  void set_timer();
  void kill_timer() { armed = false; }

  HWND window;
  std::atomic<bool> running{true};
  std::atomic<bool> armed{false};
  handle_t thread;
  handle_t event;  // auto reset

 private:
  static unsigned __stdcall proc(void* self);
  void main();
};

}  // namespace g_t
