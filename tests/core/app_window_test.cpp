// The application window: answers to other processes, the delayed focus change, stray scheduler
// messages and the default open.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/app/app_window.h"
#include "core/async/set_focus.h"
#include "filesys/filesys_t.h"
#include "tests/core/async_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "core/async/message_hook.h"

namespace {

using g_t::app_window_t;
using g_t::test::gate_t;
using g_t::test::process_t;
using g_t::test::sandbox_t;

class app_window_test : public g_t::test::async_test_t {};

// The program's answers are checked, not their speed: it serves messages once its first window is built,
// which a loaded test machine can keep busy for seconds.
constexpr UINT answer_ms = 30000;

TEST(app_window_process, another_process_gets_one_for_a_forwarded_command_line_and_for_the_overlay_question) {
  sandbox_t box("appwin");
  process_t main_program;
  ASSERT_TRUE(main_program.start(box.install_main_program()));
  std::wstring cls = box.app_name() + L"_app_window_t", title = box.app_name() + L"_app_window";
  HWND app = g_t::test::wait_for_window(cls.c_str(), title.c_str(), 20000);
  ASSERT_NE(app, nullptr);

  DWORD_PTR result = 0;
  ASSERT_TRUE(::SendMessageTimeoutW(app, WM_APP + 12345, 0, 0, SMTO_NORMAL, answer_ms, &result));
  EXPECT_EQ(result, 1u);  // translucent moving is on by default

  wchar_t text[] = L"prog.exe /p nothing_to_open";
  COPYDATASTRUCT cds = {0x1234321, sizeof text, text};
  ASSERT_TRUE(
      ::SendMessageTimeoutW(app, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, answer_ms, &result));
  EXPECT_EQ(result, 1u);

  // Scheduler messages from outside carry no fiber of the program's: they are ignored.
  ::PostMessageW(app, WM_APP + 1000, 0, 0x12345678);
  ::PostMessageW(app, WM_APP + 1001, 0, 0);
  ASSERT_TRUE(::SendMessageTimeoutW(app, WM_APP + 12345, 0, 0, SMTO_NORMAL, answer_ms, &result));
  EXPECT_FALSE(main_program.wait(0));

  DWORD thread = ::GetWindowThreadProcessId(app, nullptr);
  ::PostThreadMessageW(thread, WM_QUIT, 0, 0);
  EXPECT_TRUE(main_program.wait(10000));
}

TEST_F(app_window_test, the_overlay_question_is_answered_by_the_translucent_moving_setting) {
  HWND app = app_window_t::inst()->handle();
  app_window_t::set_transparent_query([] { return false; });
  EXPECT_EQ(::SendMessageW(app, WM_APP + 12345, 0, 0), 0);
  app_window_t::set_transparent_query([] { return true; });
  EXPECT_EQ(::SendMessageW(app, WM_APP + 12345, 0, 0), 1);
}

// A handler that fails inside the window procedure must not unwind through the system's frames (the
// 32-bit build cannot, and ends in terminate): the failure waits for the loop, which shows the notice.
// Sent, the procedure runs inside SendMessageW; posted, inside DispatchMessageW.
TEST_F(app_window_test, a_handler_that_fails_stays_inside_the_procedure_and_the_loop_shows_the_notice) {
  HWND app = app_window_t::inst()->handle();
  app_window_t::set_transparent_query([]() -> bool { throw std::runtime_error("setting unreadable"); });
  for (bool posted : {false, true}) {
    SCOPED_TRACE(posted ? "posted" : "sent");
    events.clear();
    bool crossed = false;
    LRESULT answer = -1;
    if (posted) {
      ::PostMessageW(app, WM_APP + 12345, 0, 0);
      MSG msg;
      ASSERT_TRUE(::PeekMessageW(&msg, app, WM_APP + 12345, WM_APP + 12345, PM_REMOVE));
      try {
        answer = ::DispatchMessageW(&msg);
      } catch (...) {
        crossed = true;
      }
    } else {
      try {
        answer = ::SendMessageW(app, WM_APP + 12345, 0, 0);
      } catch (...) {
        crossed = true;
      }
    }
    EXPECT_FALSE(crossed) << "the handler's exception unwound through the system's frames";
    EXPECT_EQ(answer, 0);  // no answer: the overlay is not wanted
    EXPECT_TRUE(events.empty());
    post_action([] {});
    ASSERT_TRUE(run_until([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].rfind("notice 失敗しました", 0), 0u) << events[0];
  }
  app_window_t::set_transparent_query([] { return true; });
}

LRESULT CALLBACK count_focus(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR counter) {
  if (msg == WM_SETFOCUS) ++*reinterpret_cast<int*>(counter);
  return ::DefSubclassProc(h, msg, wp, lp);
}

// The deferred focus changes the loop hands on, whatever the window manager then makes of them
// (other tests' windows may hold the activation meanwhile).
struct focus_requests_t : g_t::message_hook_t {
  void message_hook(MSG* msg) override {
    if (msg->message == g_t::set_focus_t::focus_message) targets.push_back(reinterpret_cast<HWND>(msg->wParam));
  }
  std::vector<HWND> targets;
};

TEST_F(app_window_test, two_focus_requests_within_100_ms_focus_only_the_second_window) {
  HWND parent = ::CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND first = ::CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent, nullptr, nullptr, nullptr);
  HWND second = ::CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 30, 80, 20, parent, nullptr, nullptr, nullptr);
  int focus_first = 0;
  ::SetWindowSubclass(first, count_focus, 1, reinterpret_cast<DWORD_PTR>(&focus_first));
  focus_requests_t requests;
  g_t::message_hook_mgr_t::inst()->attach(&requests);

  DWORD asked = ::GetTickCount();
  app_window_t::inst()->set_focus(first);
  app_window_t::inst()->set_focus(second);
  g_t::message_loop_peek();
  // Nothing happens at once (unless a loaded machine let the 100 ms pass meanwhile).
  if (::GetTickCount() - asked < 80) EXPECT_TRUE(requests.targets.empty());
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 400) {
    g_t::message_loop_peek();
    ::Sleep(5);
  }
  EXPECT_EQ(requests.targets, std::vector<HWND>{second});
  EXPECT_EQ(focus_first, 0);
  g_t::message_hook_mgr_t::inst()->detach(&requests);
  ::RemoveWindowSubclass(first, count_focus, 1);
  ::DestroyWindow(parent);
}

// A list asks for the keyboard after its listing; when another pane has taken its place before the
// request comes due (the timer may fire late on a busy thread), the hidden list must not take the keys.
TEST_F(app_window_test, a_focus_request_for_a_window_hidden_before_it_comes_due_moves_nothing) {
  HWND parent = ::CreateWindowW(L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  HWND list = ::CreateWindowW(L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent, nullptr, nullptr, nullptr);
  focus_requests_t requests;
  g_t::message_hook_mgr_t::inst()->attach(&requests);

  app_window_t::inst()->set_focus(list);
  ::ShowWindow(list, SW_HIDE);
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 400) {
    g_t::message_loop_peek();
    ::Sleep(5);
  }
  EXPECT_TRUE(requests.targets.empty());
  g_t::message_hook_mgr_t::inst()->detach(&requests);
  ::DestroyWindow(parent);
}

TEST_F(app_window_test, a_resumption_message_for_a_fiber_that_did_not_ask_is_ignored) {
  gate_t gate;
  g_t::fiber_t* waiting = nullptr;
  g_t::a_sync(1, false) << [&] {
    waiting = g_fiber;
    g_t::a_wait(gate.wait());
    log("resumed");
  };
  HWND app = app_window_t::inst()->handle();
  // Its blocking call is still running: an early resumption would run it twice.
  ::SendMessageW(app, WM_APP + 1000, 0, reinterpret_cast<LPARAM>(waiting));
  ::SendMessageW(app, WM_APP + 1000, 0, reinterpret_cast<LPARAM>(&gate));
  EXPECT_EQ(::SendMessageW(app, WM_APP + 1001, 0, 0), 0);  // a call is in flight
  EXPECT_TRUE(events.empty());
  gate.open();
  ASSERT_TRUE(run_until([&] { return logged("resumed"); }));
  EXPECT_EQ(events.size(), 1u);
}

TEST(overlay_watchdog_helpers, a_missing_overlay_window_is_looked_for_again_and_a_present_one_found) {
  DWORD start = ::GetTickCount();
  EXPECT_FALSE(app_window_t::find_overlay_window());
  EXPECT_GE(::GetTickCount() - start, 90u);  // ten more looks, 10 ms apart
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"velkin_player_moving_hatch_t";
  ::RegisterClassW(&wc);
  HWND stand_in = ::CreateWindowW(L"velkin_player_moving_hatch_t", L"velkin_player_moving_hatch", WS_POPUP, 0, 0, 1,
                                  1, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(stand_in, nullptr);
  EXPECT_TRUE(app_window_t::find_overlay_window());
  ::DestroyWindow(stand_in);
}

TEST(overlay_watchdog_helpers, a_dropped_window_goes_back_to_its_place_and_size_on_top) {
  HWND w = ::CreateWindowW(L"STATIC", L"", WS_POPUP | WS_VISIBLE, 300, 200, 120, 90, nullptr, nullptr, nullptr,
                           nullptr);
  ::SetWindowPos(w, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT saved = {40, 50, 999, 999};  // only the position is taken
  app_window_t::restore_window(w, saved, true);
  RECT r;
  ::GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.bottom - r.top, 90);
  EXPECT_TRUE(::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ::DestroyWindow(w);
}

struct fake_window_t : g_t::request_window_t {
  std::vector<std::string>* log;
  int window_id() const override { return 7; }
  void open_path_async(const g_t::path_t& path) override {
    log->push_back("open '" + g_t::test::utf8(path.path.c_str()) + "' for window " + std::to_string(g_wid));
  }
  void show_window() override { log->push_back("show"); }
};

TEST_F(app_window_test, a_default_open_opens_the_desktop_in_the_window_for_a_request_and_shows_it) {
  app_window_t::set_window_for_request(nullptr);
  app_window_t::default_open();  // no window: nothing happens
  EXPECT_TRUE(events.empty());

  fake_window_t window;
  window.log = &events;
  app_window_t::set_window_for_request([&] { return &window; });
  app_window_t::default_open();
  app_window_t::set_window_for_request(nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"open '' for window 7", "show"}));
  EXPECT_EQ(g_wid, g_t::MAX_WINDOW);
}

}  // namespace
