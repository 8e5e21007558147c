// The main-window tests' program set-up and helpers. Test (UI) thread.
#include "tests/core/main_window/main_window_support.h"

#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/app/app_window.h"
#include "core/async/message_hook.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/clients/moving_hatch.h"
#include "filesys/filesys_t.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "tests/support/async_op.h"
#include "tests/support/loop_until.h"

namespace g_t::test {

namespace {

// Once the results are out, the program ends as the main program does, with a quick exit: its windows'
// threads are still running, and the destructors of the singletons they use are never meant to run
// under them (an exit that waited on one of them once hung a run).
class quick_end_t : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& test) override {
    std::fflush(stdout);
    std::fflush(stderr);
    quick_exit_process(test.Passed() ? 0 : 1);
  }
};

}  // namespace

main_window_t* main_window_test_t::keeper = nullptr;

namespace {

// No pin being made, no tree of `w` waiting for paths or for its marking message.
bool pins_settled(main_window_t* w) {
  {
    lock_t pins(tree_view_t::get_pin_lock());
    for (const tree_view_t::pin_t* entry : tree_view_t::get_pined_paths().entries)
      if (entry->is_resolving || !(entry->is_resolved || entry->is_missing)) return false;
  }
  lock_t lock(cs_t::inst());
  for (tree_window_t* tree : {w->f_tree_window.get(), w->v_tree_window.get()})
    if (tree && tree->view && (tree->view->pin_paths_pending || tree->view->pin_update_posted)) return false;
  return true;
}

}  // namespace

void main_window_test_t::SetUpTestSuite() {
  if (keeper) return;
  ::testing::UnitTest::GetInstance()->listeners().Append(new quick_end_t);
  ::OleInitialize(nullptr);
  app_window_t::inst();
  // No overlay process for the test program's windows.
  moving_hatch_t::set_transparent_query([] { return false; });
  main_window_t::install_seams();
  filesys_t* fs = filesys_t::inst();
  fs->susie_import_exts.set({L".png", L".jpg", L".gif", L".agif"});
  keeper = main_window_t::window_for_request();
  ASSERT_NE(keeper, nullptr);
  main_window_t* w = keeper;
  EXPECT_EQ(run_op(w, [w] {
              path_t root;
              filesys_t::inst()->make_path(root, L"");
              w->open_filer_path_async(&root);
              w->show_window();
            }),
            "done");
  // The pins are made and marked on pool threads after a window shows, and a late marking lays the
  // trees out again, which drops a click that waits for its double click: the tests start after it.
  EXPECT_TRUE(run_until([w] { return pins_settled(w); }, 30000)) << "the pins were still being made";
}

bool main_window_test_t::run_until(const std::function<bool()>& done, DWORD ms) { return loop_until(done, ms); }

std::string main_window_test_t::run_op(main_window_t* w, std::function<void()> body) {
  return run_async_op(w->id, std::move(body));
}

main_window_t* main_window_test_t::new_window() {
  main_window_t* w = keeper->clone();
  if (!w) return nullptr;
  EXPECT_EQ(run_op(w,
                   [w] {
                     path_t root;
                     filesys_t::inst()->make_path(root, L"");
                     w->open_filer_path_async(&root);
                     w->show_window();
                   }),
            "done");
  EXPECT_TRUE(run_until([w] { return pins_settled(w); }, 30000)) << "the pins were still being made";
  return w;
}

int main_window_test_t::count_state(int state) {
  int n = 0;
  for (main_window_t* w : *main_window_t::get_list())
    if (w->window_state == state) ++n;
  return n;
}

main_window_t* main_window_test_t::first_in_state(int state) {
  for (main_window_t* w : *main_window_t::get_list())
    if (w->window_state == state) return w;
  return nullptr;
}

bool main_window_test_t::in_list(const main_window_t* w) {
  for (main_window_t* x : *main_window_t::get_list())
    if (x == w) return true;
  return false;
}

void main_window_test_t::wait_for_spare() {
  EXPECT_TRUE(run_until([] { return !g_spare_build && count_state(main_window_t::state_spare) > 0; }));
}

path_t main_window_test_t::make(const std::wstring& text) {
  path_t path;
  EXPECT_TRUE(filesys_t::inst()->make_path(path, text.c_str())) << std::string(text.begin(), text.end());
  return path;
}

pl_item_t* main_window_test_t::add_list(const wchar_t* name, const std::vector<path_t>& paths) {
  lock_t l(cs_t::inst());
  auto* list = new pl_item_t();
  list->name.assign(name);
  list->unique_name.assign(name);
  for (const path_t& p : paths) {
    auto* entry = new pl_item_t();
    entry->is_path_assign = 1;
    entry->path = p;
    entry->name = entry->path.disp_name;
    entry->unique_name = entry->path.disp_name;
    list->add_child(entry);
  }
  filesys_t::inst()->pl_root->temp[keeper->id]->add_child(list);
  return list;
}

void main_window_test_t::remove_list(pl_item_t* list) {
  lock_t l(cs_t::inst());
  auto& kids = filesys_t::inst()->pl_root->temp[keeper->id]->children;
  kids.erase(std::find(kids.begin(), kids.end(), list));
  list->parent = nullptr;
  list->release();
}

path_t main_window_test_t::entry_path(pl_item_t* node) {
  wid_scope_t scope(keeper->id);
  return make(node->get_fullpath());
}

void main_window_test_t::move_mouse(int x, int y) {
  ::SetCursorPos(x, y);
  POINT p = {x, y};
  HWND under = ::WindowFromPoint(p);
  ::ScreenToClient(under, &p);
  MSG msg = {};
  msg.hwnd = under;
  msg.message = WM_MOUSEMOVE;
  msg.lParam = MAKELPARAM(p.x, p.y);
  message_hook_mgr_t* hooks = message_hook_mgr_t::inst();
  hooks->dispatch(&msg);
  if (!hooks->handled) ::SendMessageW(under, WM_MOUSEMOVE, 0, msg.lParam);
}

RECT main_window_test_t::screen_rect(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return r;
}

}  // namespace g_t::test
