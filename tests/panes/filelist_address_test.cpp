// The file-list pane's address bar: the pane shows what the bar's history steps and up ask for through
// its own path setting, and the bar records what the pane shows. UI thread of the test.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <functional>
#include <memory>
#include <string>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "filesys/filesys_t.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/ui_thread.h"

namespace {

using g_t::address_window_t;
using g_t::path_t;

class filelist_address : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_t::test::prepare_ui_thread(); }
  void SetUp() override { base = box.plain_dir(); }
  std::wstring dir(const std::wstring& name) {
    const std::wstring full = base + L"\\" + name;
    ::CreateDirectoryW(full.c_str(), nullptr);
    return full;
  }
  std::wstring text_of(const std::wstring& full) {
    path_t p;
    EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, full.c_str()));
    return p.path.c_str();
  }
  // Runs until `done` holds or 10 s pass.
  static bool run_until(const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
      if (::GetTickCount() - start > 10000) return false;
      g_t::test::pump_messages(10);
    }
    return true;
  }
  // The pane shows `full` as its own path setting does when the user opens it.
  void show(const std::wstring& full) {
    auto p = std::make_shared<path_t>();
    ASSERT_TRUE(g_t::filesys_t::inst()->make_path(*p, full.c_str()));
    g_t::filelist_view_t* view = run.view();
    bool done = false;
    {
      g_t::wid_scope_t scope(0);
      g_t::a_sync(1, false) << [view, p, &done] {
        view->set_path_async(*p, false);
        done = true;
      };
    }
    ASSERT_TRUE(run_until([&] { return done; }));
  }
  // A toolbar command of the bar, and the step it starts in the pane.
  void press(int command, int index) {
    ::SendMessageW(bar()->hwnd(), WM_COMMAND, command, 0);
    EXPECT_TRUE(run_until([&] { return bar()->hist_idx == index; }));
    g_t::test::pump_messages(30);
  }
  address_window_t* bar() { return run.pane->address_window.get(); }
  std::wstring shown() { return run.view()->path.path.c_str(); }

  g_t::test::sandbox_t box{"fladdr"};
  std::wstring base;
  g_t::test::filelist_run_t run;
};

TEST_F(filelist_address, back_forward_and_up_show_their_paths_in_the_pane_through_its_own_setting) {
  const std::wstring a = dir(L"a"), b = dir(L"b");
  show(a);
  show(b);
  ASSERT_EQ(bar()->history.size(), 2u);
  EXPECT_EQ(std::wstring(bar()->path.path.c_str()), text_of(b));

  press(address_window_t::cmd_back, 0);
  EXPECT_EQ(shown(), text_of(a));
  press(address_window_t::cmd_forward, 1);
  EXPECT_EQ(shown(), text_of(b));
  EXPECT_EQ(bar()->history.size(), 2u) << "steps record nothing";

  press(address_window_t::cmd_up, 2);
  EXPECT_EQ(shown(), text_of(base));
  ASSERT_EQ(bar()->history.size(), 3u) << "the parent is a new entry";
  EXPECT_EQ(std::wstring(bar()->history[2]->path.path.c_str()), text_of(base));
}

}  // namespace
