// Helpers of the tests of widgets and panes: a plain window standing in for a program's main window that
// records what the widgets tell it, and a clock the tests set by hand. Test thread.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "ui/widgets/main_window_base.h"

namespace g_t::test {

struct received_t {
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

class plain_main_window_t : public main_window_base_t {
 public:
  // A visible, never activated pop-up frame at `place` (screen).
  explicit plain_main_window_t(int id = 0, RECT place = {100, 100, 500, 400}, bool topmost = false);
  ~plain_main_window_t();
  plain_main_window_t(const plain_main_window_t&) = delete;
  plain_main_window_t& operator=(const plain_main_window_t&) = delete;

  HWND get_handle() const override { return frame.get(); }
  int get_id() const override { return id; }
  int get_dpi() const override { return 96; }
  HWND get_popup_handle() const override { return popup_host; }
  void set_popup_locked(bool locked) override { popup_locked = locked; }

  // WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_NCACTIVATE and WM_APP onwards, in order of arrival.
  std::vector<received_t> received;
  // Answers messages from WM_APP onwards (tooltip texts) when set.
  std::function<LRESULT(UINT, WPARAM, LPARAM)> answer;
  size_t count(UINT message) const;

  window_t frame;
  int id;
  HWND popup_host = nullptr;  // stands in for the fly-out host's window
  bool popup_locked = false;

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};

// Puts itself in place of the toolkit's clock for its lifetime.
class test_clock_t {
 public:
  explicit test_clock_t(DWORD start = 1000000);
  ~test_clock_t();
  void advance(DWORD ms) { now += ms; }
  static DWORD now;

 private:
  DWORD (*saved_)();
};

inline LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// Hands a message to `window` as the program's loops do: the message hooks first, then the window
// unless a hook took it.
void deliver(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// Handles the queued messages of the thread (up to 1000) through the hooks, as the main loop does.
void pump_through_hooks();
// Makes `window` the active window and lets the display's focus events arrive, so that they cannot
// reorder the windows later.
void activate(HWND window);
// Handles the thread's messages until `done` holds (true) or `ms` have passed (false).
bool pump_until(DWORD ms, const std::function<bool()>& done);

// What the screen shows of the tooltip window `tip` where it stands: empty when it is seen as it draws
// itself (its white one-pixel frame all round, its dark ground and some light text inside); else what
// is missing (a window stacked over it shows instead, or a box without text).
std::string tooltip_not_seen(HWND tip);

}  // namespace g_t::test
