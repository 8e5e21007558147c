// The playlist view's icon loader threads on two main windows: the outward walk from the start row, the
// pass limits, an empty view going quiet, which items get icons of their own and at which sizes,
// per-window handles beside shared indices, and a view destroyed while a load is held up.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_icon_threads.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/sandbox.h"

namespace g_t::test {
namespace {

// What the hook saw, from the loader threads.
struct loads_t {
  std::mutex lock;
  std::vector<std::pair<std::string, pl_item_t*>> order;  // first load of each node per thread
  std::map<pl_item_t*, std::vector<int>> icon_sizes;
  std::map<pl_item_t*, int> fast_count;
  bool fail_icons = false;

  void install() {
    playlist_icon_load_hook = [this](const char* thread, pl_item_t* node, int size) {
      std::lock_guard<std::mutex> l(lock);
      const std::string name = thread;
      bool seen = false;
      for (const auto& o : order) seen = seen || (o.first == name && o.second == node);
      if (!seen) order.emplace_back(name, node);
      if (name == "icons") icon_sizes[node].push_back(size);
      if (name == "fast") ++fast_count[node];
      return !(name == "icons" && fail_icons);
    };
  }
  std::vector<pl_item_t*> first(const std::string& thread, size_t n) {
    std::lock_guard<std::mutex> l(lock);
    std::vector<pl_item_t*> out;
    for (const auto& o : order)
      if (o.first == thread && out.size() < n) out.push_back(o.second);
    return out;
  }
};

class playlist_icons_test : public playlist_test_t {
 protected:
  void SetUp() override {
    contexts_left = filesys_t::tls_t::left_at_thread_exit();
    playlist_test_t::SetUp();
  }
  void TearDown() override {
    panes.clear();  // the threads end before the hook goes
    playlist_icon_load_hook = nullptr;
    playlist_test_t::TearDown();
    EXPECT_EQ(filesys_t::tls_t::left_at_thread_exit(), contexts_left)
        << "an icon thread ended without releasing its shell context";
  }
  long contexts_left = 0;
  // Waits until every pass of the view has stopped where `done` says.
  bool settled(int wid, const std::function<bool(playlist_view_t*)>& done) {
    playlist_view_t* v = view(wid);
    return run_until([&] {
      lock_t l(v->lock);
      return done(v);
    });
  }
  loads_t loads;
};

TEST_F(playlist_icons_test, passes_walk_outward_from_the_start_row_and_stop_at_their_limits) {
  loads.install();
  pl_item_t* list = folder(root, L"list");
  for (int i = 0; i < 296; ++i) entry(list, (L"e" + std::to_wstring(i) + L".exe").c_str());
  open_in(0, list);
  playlist_view_t* v = view(0);
  size_pane(0, 300, 10 * v->get_item_height());
  rebuild(0);
  ASSERT_EQ(v->rows_size(), 300);
  EXPECT_EQ(v->fast_pass.start, 5);
  ASSERT_TRUE(settled(0, [](playlist_view_t* v) {
    return v->fast_pass.step == 600 && v->icons_pass.step == 200 && v->overlay_pass.step == 200;
  })) << v->fast_pass.step << " " << v->icons_pass.step << " " << v->overlay_pass.step;
  // Rows 5, 4, 6, 3, 7 come first; rows 0 and 1 (the root and the list) stand for no path.
  const std::vector<pl_item_t*> want = {v->rows[5], v->rows[4], v->rows[6], v->rows[3], v->rows[7]};
  EXPECT_EQ(loads.first("fast", 5), want);
  EXPECT_EQ(loads.first("icons", 5), want);
  // A pass counts its last rows before their loads are recorded: wait for the records of the last batch.
  run_until([&] {
    std::lock_guard<std::mutex> l(loads.lock);
    return loads.fast_count.size() >= 296u && loads.icon_sizes.count(v->rows[104]) != 0;
  });
  // The icons thread reached the rows within 100 of the start, and no further.
  std::lock_guard<std::mutex> l(loads.lock);
  EXPECT_TRUE(loads.icon_sizes.count(v->rows[104]));
  EXPECT_FALSE(loads.icon_sizes.count(v->rows[106]));
  EXPECT_EQ(loads.fast_count.size(), 296u) << "the fast thread reaches every entry";
}

TEST_F(playlist_icons_test, an_empty_view_kills_its_repaint_timers_and_repaints_once) {
  playlist_view_t* v = view(0);
  ASSERT_EQ(v->rows_size(), 0);
  HWND window = v->hwnd();
  run_until([] { return false; }, 300);
  ::ValidateRect(window, nullptr);
  {
    wid_scope_t scope(0);
    v->update_scroll_pos();  // wakes the three threads over no rows
  }
  // Each thread arms its timer on waking, finds nothing and goes back to sleep with one repaint.
  EXPECT_TRUE(run_until([&] { return ::GetUpdateRect(window, nullptr, FALSE) != FALSE; }, 5000));
  ::Sleep(300);
  ::ValidateRect(window, nullptr);
  // A timer left running would ask for a repaint every 200 ms.
  run_until([] { return false; }, 600);
  EXPECT_FALSE(::GetUpdateRect(window, nullptr, FALSE));
  EXPECT_EQ(v->fast_pass.step + v->icons_pass.step + v->overlay_pass.step, 0);
}

TEST_F(playlist_icons_test, own_icons_are_loaded_only_for_exe_lnk_ico_and_folders_at_halving_sizes) {
  sandbox_t box("playlist_icons");
  const std::wstring dir = box.dir();
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(::CopyFileW(self, (dir + L"setup.EXE").c_str(), FALSE));
  HANDLE f = ::CreateFileW((dir + L"song.mp3").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(f);
  pl_item_t* list = folder(root, L"list");
  auto real_entry = [&](const wchar_t* name) {
    auto* node = new pl_item_t();
    EXPECT_TRUE(filesys_t::inst()->make_path(node->path, (dir + name).c_str()));
    node->is_path_assign = 1;
    node->name.assign(name);
    node->unique_name.assign(name);
    list->add_child(node);
    return node;
  };
  pl_item_t* setup = real_entry(L"setup.EXE");
  pl_item_t* song = real_entry(L"song.mp3");
  open_in(0, list);
  open_in(1, list);
  loads.install();
  auto icons_done = [](playlist_view_t* v) { return v->icons_pass.step >= 2 * v->rows_size(); };
  auto all_done = [](playlist_view_t* v) {
    return v->icons_pass.step >= 2 * v->rows_size() && v->fast_pass.step >= 2 * v->rows_size() &&
           v->overlay_pass.step >= 2 * v->rows_size();
  };
  // The second window shows the list after the first has loaded what all windows share: a pass counts
  // its rows before it stores their loads, so the shared indices themselves are waited for.
  rebuild(0);
  ASSERT_TRUE(settled(0, [&](playlist_view_t* v) {
    return all_done(v) && setup->shared_icon_idx >= 0 && song->shared_icon_idx >= 0;
  }));
  rebuild(1);
  ASSERT_TRUE(settled(1, all_done));
  ASSERT_TRUE(settled(0, [&](playlist_view_t*) { return setup->view[0].icon || setup->view[0].img_idx >= 0; }));
  ASSERT_TRUE(settled(1, [&](playlist_view_t*) { return setup->view[1].icon || setup->view[1].img_idx >= 0; }));
  {
    lock_t l(cs_t::inst());
    EXPECT_EQ(song->view[0].is_no_icon, 1);
    EXPECT_EQ(song->view[1].is_no_icon, 1);
    EXPECT_EQ(setup->view[0].is_no_icon, 0);
    // Each window holds its own handle; the shared index was asked for once.
    if (setup->view[0].icon) {
      EXPECT_NE(setup->view[0].icon, setup->view[1].icon);
    }
  }
  {
    std::lock_guard<std::mutex> l(loads.lock);
    EXPECT_EQ(loads.fast_count[setup], 1);
    EXPECT_EQ(loads.fast_count[song], 1);
    EXPECT_FALSE(loads.icon_sizes.count(song)) << "song.mp3 keeps the fast index";
  }
  // Failing loads halve the size: 40 tries 40 and 20; below 16 nothing is tried and -1 stored.
  struct {
    int text_height;
    std::vector<int> sizes;
  } cases[] = {{40, {40, 20}}, {20, {20}}, {12, {}}};
  playlist_view_t* v = view(0);
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> l(loads.lock);
      loads.icon_sizes.clear();
      loads.fail_icons = true;
    }
    {
      lock_t l(v->lock);
      v->text_height = c.text_height;
      setup->view[0].img_idx = -1;
      setup->view[0].icon_size = 0;
    }
    wid_scope_t scope(0);
    v->update_scroll_pos();
    // The pass may still stand finished from before the change until its thread starts it again: wait
    // for the loads this case expects as well.
    ASSERT_TRUE(settled(0, [&](playlist_view_t* pv) {
      std::lock_guard<std::mutex> l(loads.lock);
      return icons_done(pv) && loads.icon_sizes[setup].size() >= c.sizes.size();
    }));
    std::lock_guard<std::mutex> l(loads.lock);
    EXPECT_EQ(loads.icon_sizes[setup], c.sizes) << "text height " << c.text_height;
    EXPECT_EQ(setup->view[0].img_idx, -1);
  }
}

TEST_F(playlist_icons_test, destroying_the_view_while_a_load_is_held_up_releases_the_batch_and_stores_nothing) {
  pl_item_t* list = folder(root, L"list");
  std::vector<pl_item_t*> entries;
  for (int i = 0; i < 8; ++i) entries.push_back(entry(list, (L"e" + std::to_wstring(i) + L".exe").c_str()));
  open_in(0, list);
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  playlist_icon_load_hook = [&](const char* thread, pl_item_t*, int) {
    if (std::string(thread) != "icons") return true;
    ::SetEvent(entered);
    ::WaitForSingleObject(release, 10000);
    return true;
  };
  rebuild(0);
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  std::thread later([&] {
    ::Sleep(200);
    ::SetEvent(release);
  });
  panes[0].reset();  // waits for the held load, then drops the batch
  later.join();
  for (pl_item_t* e : entries) {
    EXPECT_EQ(e->ref_count.load(), 1u) << "only the tree holds it";
    EXPECT_EQ(e->view[0].icon, nullptr);
    EXPECT_EQ(e->view[0].img_idx, -1);
  }
  ::CloseHandle(entered);
  ::CloseHandle(release);
}

}  // namespace
}  // namespace g_t::test
