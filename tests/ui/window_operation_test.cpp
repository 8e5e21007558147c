// A running operation that sends a message to a toolkit window of a main window works for that main
// window too: operations started there cancel it. UI (test) thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "tests/core/async_support.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/window.h"

namespace {

using g_t::wid_scope_t;

class target_t : public g_t::toolkit_window_t {
 public:
  target_t(HWND parent, int main_window) {
    create_child(L"operation_target_t", parent);
    wid = main_window;
  }
  ~target_t() override { destroy(); }
};

class window_operation_test : public g_t::test::async_test_t {};

TEST_F(window_operation_test, an_operation_that_sends_to_a_window_of_another_main_window_is_cancelled_from_there) {
  g_t::test::init_com();  // the toolkit's graphics device
  g_t::window_t parent;
  parent.reset(::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
  constexpr int none = -1;
  struct case_t {
    const char* what;
    int target_window;  // main window of the toolkit window the operation sends to; none: no message
    int cancel_from;    // g_wid under which cancel_other_a_sync runs
    bool cancelled;
  } cases[] = {
      {"sent to window 3, cancelled from window 3", 3, 3, true},
      {"no message, cancelled from window 3", none, 3, false},
      {"sent to window 3, cancelled from window 5", 3, 5, false},
      {"sent to a window of no main window", g_t::MAX_WINDOW, 3, false},
      {"no message, cancelled from its own window", none, 0, true},
  };
  for (const auto& c : cases) {
    events.clear();
    target_t target(parent.get(), c.target_window == none ? g_t::MAX_WINDOW : c.target_window);
    g_t::test::gate_t gate;
    {
      wid_scope_t w(0);
      g_t::a_sync(1, false) << [&] {
        if (c.target_window != none) ::SendMessageW(target.hwnd(), WM_NULL, 0, 0);
        g_t::a_wait(gate.wait());
        log("resumed");
      };
    }
    {
      wid_scope_t w(c.cancel_from);
      EXPECT_TRUE(g_t::cancel_other_a_sync(1, 0)) << c.what;
    }
    gate.open();
    ASSERT_TRUE(run_until([] { return !any_in_use(); })) << c.what;
    EXPECT_EQ(logged("resumed"), !c.cancelled) << c.what;
    EXPECT_EQ(logged("notice 前の操作をキャンセルしました w0"), c.cancelled) << c.what;
  }
}

}  // namespace
