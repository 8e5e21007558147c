// Helpers of the tests of widgets and panes. Test thread.
#include "tests/support/widget_test_support.h"

#include <algorithm>

#include "core/async/message_hook.h"
#include "core/async/message_loop.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/ui_clock.h"

namespace g_t::test {

plain_main_window_t::plain_main_window_t(int id, RECT place, bool topmost) : id(id) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = L"plain_main_window";
  ::RegisterClassW(&wc);
  frame.reset(::CreateWindowExW(topmost ? WS_EX_TOPMOST : 0, L"plain_main_window", L"plain main window",
                                WS_POPUP | WS_CLIPCHILDREN, place.left, place.top, place.right - place.left,
                                place.bottom - place.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  ::SetWindowLongPtrW(frame.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::ShowWindow(frame.get(), SW_SHOWNOACTIVATE);
}

plain_main_window_t::~plain_main_window_t() {
  ::SetWindowLongPtrW(frame.get(), GWLP_USERDATA, 0);
}

size_t plain_main_window_t::count(UINT message) const {
  return std::count_if(received.begin(), received.end(), [message](const received_t& r) { return r.message == message; });
}

LRESULT CALLBACK plain_main_window_t::proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<plain_main_window_t*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && (message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL || message == WM_NCACTIVATE ||
               message >= WM_APP)) {
    self->received.push_back({message, wparam, lparam});
    if (message >= WM_APP && self->answer) return self->answer(message, wparam, lparam);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

void deliver(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg = {};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  message_hook_mgr_t* hooks = message_hook_mgr_t::inst();
  hooks->dispatch(&msg);
  if (!hooks->handled) ::SendMessageW(window, message, wparam, lparam);
}

void pump_through_hooks() {
  // Bounded: windows that keep posting to each other must not hang a failing test.
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT; ++i)
    message_loop_peek();
}

void activate(HWND window) {
  for (int i = 0; i < 20; ++i) {
    ::SetForegroundWindow(window);
    pump_messages(20);
    if (::GetActiveWindow() == window) return;
  }
}

bool pump_until(DWORD ms, const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    pump_messages(0);
    if (done()) return true;
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(10);
  }
}

std::string tooltip_not_seen(HWND tip) {
  if (!::IsWindowVisible(tip)) return "the tooltip is hidden";
  RECT place;
  ::GetWindowRect(tip, &place);
  const capture_t shot = capture_screen(place);
  int border_off = 0, dark = 0, light = 0, inside = 0;
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const uint32_t p = shot.at(x, y);
      if (x == 0 || y == 0 || x == shot.width - 1 || y == shot.height - 1) {
        border_off += p != 0xFFFFFF;
        continue;
      }
      ++inside;
      const int r = red(p), g = green(p), b = blue(p);
      dark += std::max({r, g, b}) <= 0x40;
      light += std::min({r, g, b}) >= 0x90;
    }
  if (border_off) return std::to_string(border_off) + " pixels of its white frame show something else";
  if (dark < inside / 2) return "its dark ground does not show";
  if (!light) return "no text shows";
  return "";
}

DWORD test_clock_t::now = 0;

test_clock_t::test_clock_t(DWORD start) : saved_(g_ui_clock) {
  now = start;
  g_ui_clock = [] { return now; };
}

test_clock_t::~test_clock_t() { g_ui_clock = saved_; }

}  // namespace g_t::test
