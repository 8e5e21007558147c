// The sizing shadow of a main window: while the user drags an edge of the window, a glow in the shape of
// the future window rectangle follows the cursor. The glow lives on a thread of its own, which runs its
// own timer; the UI thread hands it each drag by a posted message. UI thread, except where marked.
#pragma once
#include <windows.h>

#include <atomic>

#include "core/base/handles.h"

namespace g_t {

class main_window_t;

class sizing_window_t {
 public:
  // Starts the thread and waits until its glow window exists.
  explicit sizing_window_t(main_window_t* mw);
  // Closes the glow window and waits for the thread to end.
  ~sizing_window_t();
  sizing_window_t(const sizing_window_t&) = delete;
  sizing_window_t& operator=(const sizing_window_t&) = delete;

  // Follows a drag of `edge` (1 left .. 8 bottom-left) of the window whose frame is `frame` (screen):
  // every 16 ms while the left button is down, the glow shows the rectangle the cursor proposes, never
  // smaller than `min`; `offset` is the dragged edges' distance from the cursor.
  void start(int edge, const RECT& frame, SIZE min, POINT offset, int dpi);
  // Ends the drag: the thread stops following and hides the glow.
  void detach();
  // The edge of the drag being followed; 0 when none.
  int edge() const { return edge_.load(); }
  // The rectangle last proposed (any thread).
  RECT proposed() const;
  // The glow window, which belongs to the sizing thread.
  HWND glow_window() const { return glow_.load(); }

  main_window_t* mw;

 private:
  class glow_t;
  static DWORD WINAPI thread_proc(void* self);
  void run();
  // Sizing thread: one step of the drag.
  void follow_cursor(glow_t* glow);

  HWND frame_handle_;  // the main window's frame, which the glow stays right above
  mutable CRITICAL_SECTION lock_;  // guards the drag below
  RECT rect_ = {};
  SIZE min_ = {};
  POINT offset_ = {};
  int dpi_ = 96;
  std::atomic<int> edge_{0};
  std::atomic<HWND> glow_{nullptr};
  handle_t ready_;
  handle_t thread_;
};

}  // namespace g_t
