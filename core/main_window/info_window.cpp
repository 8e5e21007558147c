// The information bar: showing, fading and painting. UI thread.
#include "core/main_window/info_window.h"

#include "core/base/text_utils.h"
#include "core/main_window/layout_rules.h"
#include "core/main_window/main_window.h"
#include "ui/device/step.h"
#include "ui/widgets/ui_clock.h"
#include "ui/widgets/window.h"
#include "core/async/message_loop.h"
#include "ui/widgets/popup_messages.h"

namespace g_t {

// Shows one message at a time in a layered popup owned by the main window, driven by three timers.
// `info` picks the window and calls `show`, which starts the fade-in; `on_timer` then moves on to
// the stay and, through `hide`, to the fade-out, while user input seen by `message_hook` calls
// `hide` early. `shown` is true from `show` until the fade-out starts, not until the bar is gone.
// `start_time` marks the start of the current fade in either direction.
info_window_t::info_window_t(main_window_t* mw) : mw(mw) {
  TRACE_ENTER();
  window_class_t options;
  options.background = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  toolkit_window_t::register_class(L"info_window_t", options);
  PROG_TRACE(handle.reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, L"info_window_t", L"",
                                            WS_POPUP, -10000, -10000, 16, 16, mw->get_handle(), nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindowEx( WS_EX_LAYERED|WS_EX_TOOLWINDOW|WS_EX_TRANSPARENT, L\"info_window_t\", "
             "L\"\", WS_POPUP, -10000, -10000, 16, 16, mw->handle, nullptr, ::GetModuleHandle( nullptr ), nullptr ) )");
  // The bar starts at opacity 0; a layered window does not appear until its attributes have been
  // set once.
  PROG(::SetLayeredWindowAttributes(handle.get(), 0, 0, LWA_ALPHA));
  PROG(message_hook_mgr_t::inst()->attach(this));
  PROG(::SetWindowSubclass(handle.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this)));
}

// The hook and the subclass both hold a plain pointer to this object, so they go before the window
// does; otherwise messages sent during its destruction would still reach `on_message`.
info_window_t::~info_window_t() {
  message_hook_mgr_t::inst()->detach(this);
  ::RemoveWindowSubclass(handle.get(), subclass_proc, 1);
  handle.reset();
}

void info_window_t::info(const wchar_t* text) {
  int wid = g_wid;
  main_window_t* target = nullptr;
  {
    // The lock covers only the search; `show` makes window calls that send messages, so it runs
    // after the release.
    lock_t lock = main_window_t::get_list_lock();
    // A spare window occupies an index too, so the state is tested along with the id.
    for (main_window_t* w : *main_window_t::get_list())
      if (w->window_state == main_window_t::state_in_use && w->id == wid) target = w;
  }
  if (target) target->info_window->show(text);
}

// A message that comes while another is shown is dropped, not queued. One that comes during a
// fade-out is accepted, since `hide` has already cleared `shown`: the fade-out timer is stopped
// and the fade-in starts from the beginning.
void info_window_t::show(const wchar_t* message) {
  if (shown) return;
  HWND h = handle.get();
  ::SetTimer(h, fade_in_timer, 33, nullptr);
  text = message;
  // Also the window's text, where tools that read windows (screen readers, tests) find it.
  ::SetWindowTextW(h, message);
  start_time = ui_now();
  ::ShowWindow(h, SW_SHOWNA);
  shown = true;
  on_move();
  ::KillTimer(h, stay_timer);
  ::KillTimer(h, fade_out_timer);
  ::InvalidateRect(h, nullptr, FALSE);
  ::UpdateWindow(h);
}

void info_window_t::hide() {
  if (!shown) return;
  HWND h = handle.get();
  ::SetTimer(h, fade_out_timer, 33, nullptr);
  start_time = ui_now();
  shown = false;
  ::KillTimer(h, fade_in_timer);
  ::KillTimer(h, stay_timer);
}

void info_window_t::on_move() {
  RECT client;
  HWND frame = mw->get_handle();
  ::GetClientRect(frame, &client);
  POINT origin = {0, client.bottom - height};
  ::ClientToScreen(frame, &origin);
  ::SetWindowPos(handle.get(), nullptr, origin.x, origin.y, client.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// At 144 DPI the font is set to 27 and the height to 75. The window itself keeps its old size
// until the next `on_move`.
void info_window_t::change_dpi(int new_dpi) {
  dpi = new_dpi;
  font.set(18 * dpi / 96);
  height = 50 * dpi / 96;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// No test of `shown` is needed here, as `hide` returns at once when no message is up.
void info_window_t::message_hook(MSG* msg) {
  UINT m = msg->message;
  if (is_mouse_message(m) || m == WM_KEYDOWN || m == WM_GESTURE || m == WM_HSCROLL || m == WM_VSCROLL ||
      m == WM_MOUSEWHEEL)
    hide();
}

void info_window_t::on_timer(UINT_PTR timer) {
  HWND h = handle.get();
  // Worked out from the time elapsed, not from a count of ticks, so late timer messages do not
  // slow the fade.
  int value = info_fade_value(ui_now() - start_time);
  switch (timer) {
    case fade_in_timer:
      ::SetLayeredWindowAttributes(h, 0, static_cast<BYTE>(value), LWA_ALPHA);
      // The value reaches 200 after 303 ms, so with ticks 33 ms apart the tenth one ends the
      // fade-in and starts the stay.
      if (value >= 200) {
        ::KillTimer(h, fade_in_timer);
        ::SetTimer(h, stay_timer, 3000, nullptr);
      }
      break;
    case stay_timer:
      hide();
      break;
    case fade_out_timer:
      ::SetLayeredWindowAttributes(h, 0, static_cast<BYTE>(200 - value), LWA_ALPHA);
      if (value >= 200) {
        ::ShowWindow(h, SW_HIDE);
        ::KillTimer(h, fade_out_timer);
      }
      break;
  }
}

void info_window_t::paint() {
  PAINTSTRUCT ps;
  HWND h = handle.get();
  HDC dc = ::BeginPaint(h, &ps);
  RECT client;
  ::GetClientRect(h, &client);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // The previous font is kept and selected back before EndPaint, so the DC no longer holds `font`
  // when it is given back.
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc, old_font);
  ::EndPaint(h, &ps);
}

LRESULT CALLBACK info_window_t::subclass_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<info_window_t*>(self)->on_message(message, wparam, lparam); });
}

LRESULT info_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (LRESULT result; answer_popup_message(mw->get_handle(), message, wparam, &result)) return result;
  switch (message) {
    case WM_TIMER:
      on_timer(wparam);
      return 0;
    case WM_PAINT:
      paint();
      return 0;
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

}  // namespace g_t
