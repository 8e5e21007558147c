// The scheduler's window of async operations on the test thread. Test (UI) thread.
#include "tests/support/scheduler_window.h"

#include "core/async/a_sync.h"

namespace g_t::test {

namespace {

LRESULT CALLBACK scheduler_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == resume_fiber_message) {
    on_resume_fiber_message(lp);
    return 0;
  }
  if (msg == resume_chains_message) {
    on_resume_chains_message();
    return 0;
  }
  return ::DefWindowProcW(window, msg, wp, lp);
}

}  // namespace

HWND make_scheduler_window(const wchar_t* class_name) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = scheduler_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = class_name;
  ::RegisterClassW(&wc);
  HWND w = ::CreateWindowW(class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  set_scheduler_window(w);
  return w;
}

scheduler_window_t::scheduler_window_t(const wchar_t* class_name) : window_(make_scheduler_window(class_name)) {}

scheduler_window_t::~scheduler_window_t() { set_scheduler_window(nullptr); }

}  // namespace g_t::test
