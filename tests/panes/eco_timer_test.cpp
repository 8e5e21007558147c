// The dirty-rectangle timer driven by two real loader threads on a real window: the window timer's
// start and stop (asked by the loaders, carried out on the window's thread), clipping, and the update
// rectangle each flush leaves.
#include <gtest/gtest.h>
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/async/posted_timer.h"
#include "core/base/handles.h"
#include "panes/filelist/view/eco_timer.h"
#include "tests/support/ui_test_support.h"

namespace {

constexpr UINT timer_id = 1000;
constexpr int client_w = 200, client_h = 100;

// A thread that runs the steps it is handed one at a time, as a loader thread calls the timer.
class loader_thread_t {
 public:
  loader_thread_t() : thread_([this] { loop(); }) {}
  ~loader_thread_t() {
    run(nullptr);
    thread_.join();
  }
  // Runs `step` on the thread and waits for it; an empty step ends the thread.
  void run(std::function<void()> step) {
    std::unique_lock<std::mutex> lock(mutex_);
    step_ = std::move(step);
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void loop() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return pending_; });
      std::function<void()> step = std::move(step_);
      if (step) step();
      pending_ = false;
      changed_.notify_all();
      if (!step) return;
    }
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> step_;
  bool pending_ = false;
  std::thread thread_;
};

HWND make_window() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"eco_timer_test_window";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"eco timer test", WS_POPUP,
                                  500, 40, client_w, client_h, nullptr, nullptr, wc.hInstance, nullptr);
  // Never activated, the window stays unmanaged on the X server, and Wine destroys it without waiting.
  if (window) ::ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

// Carries out the timer requests the loaders posted, as the view's window procedure does; the window's
// thread is this one.
void handle_posted_timers(HWND window) {
  MSG msg;
  while (::PeekMessageW(&msg, window, g_t::posted_timer_message, g_t::posted_timer_message, PM_REMOVE))
    g_t::on_posted_timer_message(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Whether the window timer runs; stops it.
bool timer_was_running(HWND window) {
  handle_posted_timers(window);
  return ::KillTimer(window, timer_id);
}

// Waits for the window timer's next WM_TIMER without handling any other message; false when none comes.
bool timer_fires(HWND window) {
  handle_posted_timers(window);
  for (int i = 0; i < 1000; ++i) {
    MSG msg;
    if (::PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE) && msg.wParam == timer_id) return true;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_TIMER);
  }
  return false;
}

// The window's update rectangle, empty when nothing is to be painted.
RECT update_rect(HWND window) {
  RECT r = {};
  if (!::GetUpdateRect(window, &r, FALSE)) r = {};
  return r;
}

std::string text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

class eco_timer_test : public ::testing::Test {
 protected:
  void SetUp() override {
    window.reset(make_window());
    ASSERT_TRUE(window);
    ::UpdateWindow(window.get());
    g_t::test::pump_messages(100);  // the window is shown and painted before anything is measured
  }
  // Starts a case with nothing to paint; no message is handled until the case has been checked.
  void start() { ::ValidateRect(window.get(), nullptr); }

  g_t::window_t window;
  loader_thread_t a, b;
};

TEST_F(eco_timer_test, a_loader_that_adds_nothing_paints_nothing) {
  g_t::eco_timer_t eco(window.get(), timer_id, 200);
  start();
  a.run([&] { eco.set_timer(12); });
  a.run([&] { eco.kill_timer(12); });
  EXPECT_EQ(text(update_rect(window.get())), text(RECT{}));
  EXPECT_FALSE(timer_was_running(window.get())) << "the timer outlived the loader";
}

TEST_F(eco_timer_test, the_first_busy_loader_starts_the_timer_and_the_last_one_stops_it) {
  g_t::eco_timer_t eco(window.get(), timer_id, 200);
  // Started by the first id only: stopped behind its back, a second id does not start it again.
  a.run([&] { eco.set_timer(10); });
  EXPECT_TRUE(timer_was_running(window.get())) << "the first busy id started no timer";
  b.run([&] { eco.set_timer(11); });
  EXPECT_FALSE(timer_was_running(window.get())) << "the second busy id started the timer again";
  a.run([&] { eco.kill_timer(10); });
  b.run([&] { eco.kill_timer(11); });
  EXPECT_TRUE(eco.busy_ids.empty());

  // Running on while one id is busy; gone once both have finished.
  a.run([&] { eco.set_timer(10); });
  b.run([&] { eco.set_timer(11); });
  b.run([&] { eco.set_timer(11); });  // busy twice counts once
  EXPECT_EQ(eco.busy_ids.size(), 2u);
  a.run([&] { eco.kill_timer(10); });
  EXPECT_TRUE(timer_fires(window.get())) << "the timer stopped while a loader was still busy";
  b.run([&] { eco.kill_timer(11); });
  EXPECT_FALSE(timer_was_running(window.get())) << "the timer runs on with no loader busy";
}

TEST_F(eco_timer_test, rectangles_are_cut_to_the_client_area_and_the_flush_repaints_their_union) {
  struct {
    const char* what;
    RECT from_a, from_b;
    RECT update;
  } cases[] = {
      {"inside", {10, 10, 30, 20}, {50, 40, 60, 70}, {10, 10, 60, 70}},
      {"partly left and above", {-20, -5, 15, 25}, {40, 30, 50, 35}, {0, 0, 50, 35}},
      {"partly right and below", {150, 80, 260, 140}, {20, 30, 40, 50}, {20, 30, 200, 100}},
      {"one entirely outside", {300, 300, 400, 400}, {60, 20, 80, 40}, {60, 20, 80, 40}},
      {"both entirely outside", {-50, 10, -10, 20}, {10, 150, 20, 160}, {}},
  };
  for (auto c : cases) {
    g_t::eco_timer_t eco(window.get(), timer_id, 200);
    start();
    a.run([&] { eco.set_timer(11); });
    a.run([&] { eco.invalidate_rect(&c.from_a); });
    b.run([&] { eco.invalidate_rect(&c.from_b); });
    EXPECT_EQ(text(update_rect(window.get())), text(RECT{})) << c.what << ": repainted before the flush";
    a.run([&] { eco.kill_timer(11); });
    EXPECT_EQ(text(update_rect(window.get())), text(c.update)) << c.what;
  }
}

TEST_F(eco_timer_test, after_a_flush_only_what_is_added_anew_is_repainted) {
  g_t::eco_timer_t eco(window.get(), timer_id, 200);
  start();
  a.run([&] { eco.set_timer(10); });
  a.run([&] {
    RECT r = {100, 60, 120, 80};
    eco.invalidate_rect(&r);
  });
  eco.on_timer();  // the timer's flush on the UI thread
  EXPECT_EQ(text(update_rect(window.get())), text(RECT{100, 60, 120, 80}));
  start();
  eco.on_timer();  // nothing added since
  EXPECT_EQ(text(update_rect(window.get())), text(RECT{}));
  b.run([&] {
    RECT r = {150, 70, 160, 90};
    eco.invalidate_rect(&r);
  });
  a.run([&] { eco.kill_timer(10); });
  EXPECT_EQ(text(update_rect(window.get())), text(RECT{150, 70, 160, 90}));
}

}  // namespace
