// The scheduler's window of async operations on the test thread, as the application window is in the
// program: a message-only window that resumes the operations' fibers and chains. Test (UI) thread.
#pragma once
#include <windows.h>

#include "core/base/handles.h"

namespace g_t::test {

// Registers the window class `class_name`, makes such a window and sets it as the scheduler's.
HWND make_scheduler_window(const wchar_t* class_name);

// A scheduler's window for as long as it lives; the scheduler has none after.
class scheduler_window_t {
 public:
  explicit scheduler_window_t(const wchar_t* class_name);
  ~scheduler_window_t();
  scheduler_window_t(const scheduler_window_t&) = delete;
  scheduler_window_t& operator=(const scheduler_window_t&) = delete;

 private:
  window_t window_;
};

}  // namespace g_t::test
