// The pin manager with real folder trees: the check resolves the pins' texts as the trees would, and a
// delete takes the pins out of every tree at once and marks "pin.bin" for saving.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "settings/stores/config_pain_mgr.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/parked_saver.h"

namespace {

using g_t::config_pain_tree_pin_mgr_t;
using g_t::path_t;
using g_t::tree_view_t;
using texts_t = std::vector<std::wstring>;

// The tests look at dirty marks some time after they were set, so a saver made with these options
// has to leave the marks standing.
g_t::saver_t::options_t idle_options() {
  return g_t::test::parked_saver_options(L"pin_manager_test");
}

// Two trees are alive in each test: the base's `view` and `other->view` on a second host. Both
// show pins from one static list, which the tests read under get_pin_lock().
class pin_manager : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    links = std::make_unique<g_t::test::change_links_t>(std::vector<int>{0, 1});
    link = std::make_unique<g_t::saver_t>(idle_options());
    tree_view_t::install_pin_saver(*link);
    other_host = std::make_unique<g_t::test::host_t>(&opened, 1, RECT{700, 100, 1000, 700});
    // The filelist pointer of 1 is no object, merely a non-null value. Code that read through it
    // would crash.
    other = std::make_unique<g_t::tree_window_t>(other_host.get(), reinterpret_cast<g_t::filelist_window_t*>(1),
                                                 nullptr);
    ::ShowWindow(other->hwnd(), SW_SHOW);
  }
  void TearDown() override {
    // The trees keep using the installed saver, and `link` dies with the fixture. A function-local
    // static is built once and outlives each fixture, so it takes over before anything is torn
    // down.
    static g_t::saver_t parked(idle_options());
    tree_view_t::install_pin_saver(parked);
    // The window was built on the host's pointer, so it goes before its host.
    other.reset();
    other_host.reset();
    tree_test_t::TearDown();
    links.reset();
  }
  path_t pin(const std::wstring& dir) {
    path_t p;
    EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, dir.c_str()));
    tree_view_t::add_pin_async(&p);
    return p;
  }
  // A match needs both the pin flag and the path, so the same folder listed as an ordinary item
  // does not count. Case is ignored.
  static bool is_shown_pinned(tree_view_t* tree, const std::wstring& text) {
    for (tree_view_t::item_t* item : tree->flat_list)
      if (item->is_pin && _wcsicmp(item->path.path.c_str(), text.c_str()) == 0) return true;
    return false;
  }
  static texts_t lines(config_pain_tree_pin_mgr_t& pane) {
    texts_t out;
    for (const auto& entry : pane.entries) out.push_back(entry->text);
    return out;
  }

  std::unique_ptr<g_t::test::change_links_t> links;
  std::unique_ptr<g_t::saver_t> link;
  std::unique_ptr<g_t::test::host_t> other_host;
  std::unique_ptr<g_t::tree_window_t> other;
};

TEST_F(pin_manager, the_check_finds_the_pin_whose_folder_went_and_a_delete_unpins_it_in_every_tree) {
  const std::wstring kept_dir = make_dirs(L"kept"), gone_dir = make_dirs(L"gone");
  const path_t kept = pin(kept_dir), gone = pin(gone_dir);
  // The second tree is asked for the pins explicitly. The wait below then runs until both trees
  // show both folders.
  other->view->update_pin();
  ASSERT_TRUE(run_until([&] {
    return is_shown_pinned(view, gone.path.c_str()) && is_shown_pinned(other->view.get(), gone.path.c_str()) &&
           is_shown_pinned(view, kept.path.c_str()) && is_shown_pinned(other->view.get(), kept.path.c_str());
  }));
  // The folder goes only once its pin shows in both trees, so the later delete has something to
  // take out of each.
  ASSERT_TRUE(::RemoveDirectoryW(gone_dir.c_str()));
  // Pinning marked the pins; a fresh link shows what the delete marks.
  auto fresh = std::make_unique<g_t::saver_t>(idle_options());
  // The fresh saver is installed before the old one can be freed. The swap exchanges owners and
  // not objects, so `link` now owns the installed saver and `fresh` keeps the old one until the
  // test ends.
  tree_view_t::install_pin_saver(*fresh);
  link.swap(fresh);

  config_pain_tree_pin_mgr_t pane(host.get(), host->get_handle());
  pane.on_reload();
  ASSERT_EQ(lines(pane), (texts_t{kept.path.c_str(), gone.path.c_str()}));
  // The check narrows the list to pins whose folder cannot be found: {kept, gone} becomes {gone}.
  pane.on_exist();
  ASSERT_EQ(lines(pane), (texts_t{gone.path.c_str()}));
  // The check must not mark anything itself, or the mark found at the end would prove nothing
  // about the delete.
  ASSERT_FALSE(link->is_dirty(g_t::saver_pin));
  pane.on_delete();

  // There is no waiting here, so on_delete() has to have updated both trees by the time it
  // returns.
  for (tree_view_t* tree : {view, other->view.get()}) {
    EXPECT_FALSE(is_shown_pinned(tree, gone.path.c_str()));
    EXPECT_TRUE(is_shown_pinned(tree, kept.path.c_str()));
  }
  g_t::lock_t lock(tree_view_t::get_pin_lock());
  ASSERT_EQ(tree_view_t::get_pined_paths().entries.size(), 1u);
  EXPECT_EQ(tree_view_t::get_pined_paths().entries[0]->text, kept.path.c_str());
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));
}

TEST_F(pin_manager, pins_unpinned_and_freed_elsewhere_during_the_check_leave_it_working_on_its_copies) {
  const std::wstring kept_dir = make_dirs(L"kept"), gone_dir = make_dirs(L"gone");
  const path_t kept = pin(kept_dir), gone = pin(gone_dir);
  ASSERT_TRUE(::RemoveDirectoryW(gone_dir.c_str()));
  config_pain_tree_pin_mgr_t pane(host.get(), host->get_handle());
  pane.on_reload();
  // Another window unpins everything while the worker is between two entries.
  config_pain_tree_pin_mgr_t::exist_work_t::after_entry_hook = [](config_pain_tree_pin_mgr_t::exist_work_t*,
                                                                   size_t i) {
    // Acting after entry 0 leaves the second entry still to be checked, with its original already
    // freed. A worker holding pointers into the shared list would now read freed memory.
    if (i != 0) return;
    g_t::lock_t lock(tree_view_t::get_pin_lock());
    // The list holds raw pointers, so each pin is deleted before clear(), and all of it happens
    // under the pin lock.
    for (tree_view_t::pin_t* entry : tree_view_t::get_pined_paths().entries) delete entry;
    tree_view_t::get_pined_paths().entries.clear();
  };
  pane.on_exist();
  // The hook is static and would otherwise fire in later checks too.
  config_pain_tree_pin_mgr_t::exist_work_t::after_entry_hook = nullptr;
  EXPECT_EQ(lines(pane), (texts_t{gone.path.c_str()}));
  // The shared list is already empty, so the delete finds no pin to remove there and must still
  // empty the pane's own list.
  pane.on_delete();
  EXPECT_TRUE(pane.entries.empty());
  g_t::lock_t lock(tree_view_t::get_pin_lock());
  EXPECT_TRUE(tree_view_t::get_pined_paths().entries.empty());
}

}  // namespace
