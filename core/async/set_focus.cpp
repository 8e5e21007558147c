// The deferred-focus window and key-state tests. The window belongs to the thread that made it.
#include "core/async/set_focus.h"

#include <commctrl.h>

#include "core/base/trace.h"
#include "core/base/window_class.h"

namespace g_t {

set_focus_t* set_focus_t::inst() {
  static set_focus_t window;
  return &window;
}

set_focus_t::set_focus_t() : thread_id_(::GetCurrentThreadId()) {
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  register_plain_window_class(L"set_focus_t", ::LoadIconW(module, MAKEINTRESOURCEW(100)));
  handle_ = ::CreateWindowW(L"set_focus_t", L"set_focus", WS_OVERLAPPEDWINDOW, -1000, -1000, 1, 1, nullptr,
                            nullptr, module, nullptr);
  TRACE(handle_ != nullptr);
  ::SetWindowSubclass(handle_, subclass_proc, 1, 0);
}

set_focus_t::~set_focus_t() {
  if (!handle_) return;
  ::RemoveWindowSubclass(handle_, subclass_proc, 1);
  ::DestroyWindow(handle_);
}

LRESULT CALLBACK set_focus_t::subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == focus_message) {
    const HWND target = reinterpret_cast<HWND>(wp);
    if (!lp || ::GetActiveWindow() == ::GetAncestor(target, GA_ROOT)) ::SetFocus(target);
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

void set_focus_t::set_focus(HWND window) {
  // Posted from every thread: SetFocus acts only on windows of the caller's own input queue, so a call
  // made at once on another thread would not move the focus.
  ::PostMessageW(inst()->handle_, focus_message, reinterpret_cast<WPARAM>(window), 0);
}

void set_focus_t::set_focus_within_active(HWND window) {
  ::PostMessageW(inst()->handle_, focus_message, reinterpret_cast<WPARAM>(window), 1);
}

namespace {
bool any_down(int a, int b, int c) {
  return (::GetKeyState(a) | ::GetKeyState(b) | ::GetKeyState(c)) & 0x8000;
}
}  // namespace

bool is_ctrl_down() { return any_down(VK_CONTROL, VK_LCONTROL, VK_RCONTROL); }
bool is_shift_down() { return any_down(VK_SHIFT, VK_LSHIFT, VK_RSHIFT); }
bool is_alt_down() { return any_down(VK_MENU, VK_RMENU, VK_LMENU); }

}  // namespace g_t
