// A main window's small windows on threads of their own: a handler that fails inside the window procedure;
// test thread and the window's thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "core/main_window/thread_window.h"
#include "tests/core/runtime_error_recorder.h"

namespace {

constexpr UINT msg_fail = WM_APP + 50;
constexpr UINT msg_count = WM_APP + 51;

class failing_window_t : public g_t::thread_window_t {
 public:
  failing_window_t() : thread_window_t(nullptr) { start(); }
  ~failing_window_t() override { stop(); }
  std::atomic<int> handled{0};

 private:
  HWND create_window() override {
    g_t::register_thread_window_class(L"thread_window_test_t", IDC_ARROW, BLACK_BRUSH);
    return g_t::create_thread_window(0, L"thread_window_test_t", nullptr, "create_thread_window");
  }
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == msg_fail) throw std::runtime_error("indicator failed");
    if (message == msg_count) return ++handled;
    return thread_window_t::on_message(message, wparam, lparam);
  }
};

// The failure stays inside the procedure the system called (the 32-bit build could not unwind through
// it): the window's own loop shows it as a worker thread's failure and goes on.
TEST(thread_window, a_failing_handler_is_shown_as_a_runtime_error_and_the_window_goes_on) {
  g_t::test::runtime_error_recorder_t recorder;
  failing_window_t window;
  ASSERT_NE(window.hwnd(), nullptr);
  ::PostMessageW(window.hwnd(), msg_fail, 0, 0);
  for (int i = 0; i < 1000 && recorder.shown().empty(); ++i) ::Sleep(10);
  ASSERT_EQ(recorder.shown().size(), 1u);
  EXPECT_EQ(recorder.shown()[0], "indicator failed");
  DWORD_PTR answer = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(window.hwnd(), msg_count, 0, 0, SMTO_NORMAL, 10000, &answer));
  EXPECT_EQ(answer, 1u);
}

}  // namespace
