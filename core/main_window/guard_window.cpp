// The input guard's life, cover and focus handling. unguard, change_dpi and cover on the UI thread; the
// window's messages on the guard's thread.
#include "core/main_window/guard_window.h"

#include "core/async/set_focus.h"
#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "ui/device/step.h"

namespace g_t {

// Lays a translucent window over the main window's client area when the guard timer fires while
// guarding is on, and otherwise keeps it parked off screen. The UI thread's calls and the guard
// thread's messages share the guarding and shown flags under the program-wide lock.
guard_window_t::guard_window_t(main_window_t* mw) : thread_window_t(mw) {
  TRACE_ENTER();
  PROG(start());
}

guard_window_t::~guard_window_t() { stop(); }

// A layered window stays invisible until its attributes are set; alpha 100 of 255 makes the black
// about 39% opaque.
HWND guard_window_t::create_window() {
  register_thread_window_class(L"guard_window_t", IDC_WAIT, BLACK_BRUSH);
  HWND h = create_thread_window(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"guard_window_t", mw->get_handle(),
                                "handle.reset( ::CreateWindowEx( WS_EX_LAYERED|WS_EX_TOOLWINDOW, L\"guard_window_t\", L\"\", WS_POPUP, "
                                "-10000, -10000, 16, 16, mw->handle, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  ::SetLayeredWindowAttributes(h, 0, 100, LWA_ALPHA);
  return h;
}

void guard_window_t::unguard() {
  lock_t lock(cs_t::inst());
  // A timer message already queued survives the killing of its timer, so its handler tests this
  // flag before covering anything.
  guarding = false;
  post_kill_timers(1u << guard_timer);
  if (shown) {
    // Asynchronous: the guard's thread places its own window.
    ::SetWindowPos(hwnd(), nullptr, -10000, -10000, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    shown = false;
  }
}

void guard_window_t::change_dpi(int new_dpi) {
  lock_t lock(cs_t::inst());
  dpi = new_dpi;
}

void guard_window_t::cover() const {
  lock_t lock(cs_t::inst());
  // Without this test, a parked guard would be pulled over the client area before its timer fired.
  if (!shown) return;
  RECT client = client_rect_on_screen(mw->get_handle());
  ::SetWindowPos(hwnd(), nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}

LRESULT guard_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  HWND h = hwnd();
  switch (message) {
    case WM_TIMER:
      if (wparam == guard_timer) {
        lock_t lock(cs_t::inst());
        ::KillTimer(h, guard_timer);
        if (guarding) {
          RECT client = client_rect_on_screen(mw->get_handle());
          ::SetWindowPos(h, nullptr, client.left, client.top, client.right - client.left, client.bottom - client.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
          ::InvalidateRect(h, nullptr, TRUE);
          ::SetLayeredWindowAttributes(h, 0, 100, LWA_ALPHA);
          shown = true;
        }
      }
      return 0;
    case WM_SETFOCUS:
      // This is the window that lost the focus, null if there was none.
      prev_focus = reinterpret_cast<HWND>(wparam);
      break;
    case WM_KILLFOCUS:
      if (prev_focus) set_focus_t::set_focus(prev_focus);
      break;
    case WM_WINDOWPOSCHANGED: {
      bool idle;
      {
        lock_t lock(cs_t::inst());
        idle = !guarding;
      }
      // Puts the main window directly behind the guard in z-order, asynchronously and after the
      // lock is released, so a busy UI thread cannot stall this one.
      if (idle)
        ::SetWindowPos(mw->get_handle(), h, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
      break;
    }
    // Passes the activation state on so the main window's caption follows the guard's, without
    // waiting for the UI thread.
    case WM_NCACTIVATE:
      ::SendNotifyMessageW(mw->get_handle(), WM_NCACTIVATE, wparam, 0);
      break;
  }
  return thread_window_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
