// A main window's window procedure: its lifetime, layouts, sizes, the overlay, the pending click, the
// cancel bar's shadow and the commands, which it runs or forwards to the panes. UI thread.
#include <windows.h>
#include <windowsx.h>

#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/clients/moving_hatch.h"
#include "core/main_window/command_ids.h"
#include "core/main_window/guard_window.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/sizing_window.h"
#include "core/settings/config_params.h"
#include "ui/widgets/frame/pin_button.h"
#include "ui/widgets/glow/shadow_window.h"

namespace g_t {

namespace {

// Shares the frame's WM_TIMER with pending_click_timer, so the two ids must differ.
constexpr UINT_PTR preload_timer = 2;

RECT screen_rect(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return r;
}

}  // namespace

// Recovers the window from the reference data stored with the subclass. The destructor removes the
// subclass before it takes the parts down, so later messages do not reach an object that is half
// gone.
LRESULT CALLBACK main_window_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  auto* w = reinterpret_cast<main_window_t*>(self);
  if (!w->parts_made) return call_for_loop([&] { return w->on_message(message, wparam, lparam); });
  // Opened outside call_for_loop so that a failure is parked with this window's index.
  wid_scope_t scope(w->id);
  return call_for_loop([&] { return w->on_message(message, wparam, lparam); });
}

// A case that returns keeps the message from the default processing; one that breaks does its work
// first and then lets DefSubclassProc run as well.
LRESULT main_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (!parts_made) return on_message_unmade(message, wparam, lparam);
  wid_scope_t scope(id);
  HWND frame = handle.get();
  switch (message) {
    case WM_SIZE:
      on_size();
      return 0;
    case WM_MOVE:
      // The windows laid over the frame hold positions of their own, so each move has to carry
      // them along.
      guard_window->cover();
      keep_wait_window_on_view();
      follow_frame();
      break;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
      // The minimum is 640 x 480 at 96 DPI and grows with the window's DPI: at 144 it is 960 x
      // 720.
      info->ptMinTrackSize = {640 * dpi / 96, 480 * dpi / 96};
      return 0;
    }
    case WM_DPICHANGED:
      // The message brings the new DPI and a suggested rectangle. clone() has neither and passes 0
      // and null to the same method.
      change_dpi(config_params_t::inst()->dpi, LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      break;
    case WM_ENTERSIZEMOVE:
      on_enter_size_move();
      break;
    case WM_EXITSIZEMOVE:
      on_exit_size_move();
      break;
    case WM_CAPTURECHANGED:
      sizing_window->detach();
      break;
    case WM_DISPLAYCHANGE:
      // In an odd layout the window fills the whole monitor, taskbar area included, and must be
      // refitted when the resolution changes. Taking the nearest monitor still gives a result when
      // the window's old place has vanished.
      if (layout & 1) {
        MONITORINFO info = {sizeof info};
        ::GetMonitorInfoW(::MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &info);
        const RECT& m = info.rcMonitor;
        ::SetWindowPos(frame, nullptr, m.left, m.top, m.right - m.left, m.bottom - m.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        popup->hide(nullptr);
        ::InvalidateRect(frame, nullptr, FALSE);
      }
      break;
    case WM_CLOSE:
      // The default processing would destroy the frame at once. release() decides instead whether
      // the window refuses, becomes a spare, is destroyed or ends the program.
      release();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        // Clearing the whole list first leaves one active window at most. Deactivation clears
        // nothing, so get_active_mw() still finds the last used window while another program is in
        // front.
        for (main_window_t* w : *get_list()) w->is_active = false;
        is_active = true;
      }
      break;
    case WM_NCLBUTTONDOWN:
      if (!::IsZoomed(frame) && wparam == HTCAPTION) {
        ::SetForegroundWindow(frame);
        // The signed macros matter on a monitor left of or above the primary one: an x of -100
        // read with LOWORD would become 65436.
        POINT cursor = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
        if (moving_hatch_t::inst()->start_move(frame, &cursor)) return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wparam itself, so they are masked off before the
      // comparison. Swallowing SC_KEYMENU keeps Alt and F10 from entering menu mode.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_TIMER:
      if (wparam == pending_click_timer) {
        on_pending_click_timer();
        return 0;
      }
      // A window timer repeats until it is killed. It is killed before preload(), so the work
      // starts once even if messages are handled meanwhile.
      if (wparam == preload_timer) {
        ::KillTimer(frame, preload_timer);
        preload();
        return 0;
      }
      break;
    case overlay_drag_ended_message:
      moving_hatch_t::inst()->end_move(frame);
      return 0;
    case overlay_drag_taken_message:
      moving_hatch_t::inst()->start_hook(frame);
      return 0;
    case message_shadow_message:
      // The old shadow goes first, so that a repeated request does not leave two. A wparam of zero
      // just removes it.
      if (message_shadow) message_shadow->release();
      message_shadow = wparam ? shadow_window_t::attach(this, nullptr, message_window->hwnd(), dpi, 255) : nullptr;
      return 0;
    case WM_COMMAND:
      // A pin button identifies itself by its object's address in lparam, where a control would
      // put its window handle.
      for (pin_button_t* pin : {tree_pin.get(), playlist_pin.get(), viewer_pin.get(), player_pin.get()})
        if (lparam == reinterpret_cast<LPARAM>(pin)) {
          on_pin_command(wparam, pin);
          return 0;
        }
      // A command the window runs itself stops here; the rest go to the panes and then to the
      // default processing.
      if (run_command(LOWORD(wparam))) return 1;
      forward_command(wparam, lparam);
      break;
  }
  return ::DefSubclassProc(frame, message, wparam, lparam);
}

LRESULT main_window_t::on_message_unmade(UINT message, WPARAM wparam, LPARAM lparam) {
  // A step of the build that waits may let the loop run. The default processing would destroy the frame
  // under its build; the user's close of the window being built for a request is kept for its end.
  const bool shown = ::IsWindowVisible(handle.get()) != FALSE;
  if (message == WM_CLOSE) {
    // A hidden window's close is dropped, as nobody asked for that window yet.
    if (shown) close_deferred = true;
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == command_id::exit_program) {
    // The exit is the whole program's: the window in use runs it, with its own refusal.
    if (main_window_t* active = get_active_mw()) return ::SendMessageW(active->get_handle(), message, wparam, lparam);
    if (shown) exit_deferred = true;
    return 0;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

void main_window_t::keep_wait_window_on_view() {
  viewer_view_t::wait_window_t& wait = *viewer_window->view->wait_window;
  if (!wait.shown || !wait.handle) return;
  // Both rectangles are in screen coordinates, so the view's can be used as it is.
  RECT view = screen_rect(viewer_window->view->hwnd());
  ::SetWindowPos(wait.handle.get(), nullptr, view.left, view.top, view.right - view.left, view.bottom - view.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void main_window_t::follow_frame() {
  progress_window->on_move();
  message_window->on_move();
  info_window->on_move();
}

// Null before the popup is made and after the destructor has reset it.
HWND main_window_t::get_popup_handle() const { return popup ? popup->handle.get() : nullptr; }

void main_window_t::set_popup_locked(bool locked) {
  if (popup) popup->locked = locked;
}

}  // namespace g_t
