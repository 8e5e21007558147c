// The folder tree's items on generated folders: the chain a fresh tree makes for a deep path, marked
// items inside closed folders, closing, re-listing and the batched updates.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "tests/navigation/tree_support.h"

namespace {

using g_t::path_t;
using item_t = g_t::tree_view_t::item_t;

// Checks which items the folder tree makes, keeps and drops as paths are shown and folders are
// opened, closed or listed again. The tests change real folders in the sandbox, drive the view
// directly or through an operation run to its end, and then compare item pointers, child names and
// levels. Pointer equality tells a reused item from one made anew. The last two tests work
// alongside other threads: one takes the program-wide lock to read reference counts, the other
// lists a folder while an operation is still running.
class tree_model : public g_t::test::tree_test_t {
 protected:
  // Starts `body` as an operation of kind 1; `result` follows it to its end.
  void a_sync_start(std::shared_ptr<std::string> result, std::function<void()> body) {
    g_t::wid_scope_t scope(host->get_id());
    // The closure copies both arguments, so they outlive this call while the operation runs on.
    g_t::a_sync(1, false) << [result, body] {
      try {
        body();
        *result = "done";
      } catch (...) {
        *result = "failed";
        // The text is stored first, then the exception goes on, so the operation itself still sees
        // the failure.
        throw;
      }
    };
  }
  std::vector<std::wstring> child_names(item_t* item) const {
    std::vector<std::wstring> out;
    for (item_t* child : item->children) out.push_back(child->path.disp_name.c_str());
    return out;
  }
  static bool any_open(item_t* item) {
    if (item->is_open) return true;
    for (item_t* child : item->children)
      if (any_open(child)) return true;
    return false;
  }
};

TEST_F(tree_model, a_fresh_tree_set_to_a_deep_path_makes_one_item_per_component_and_opens_none) {
  const std::wstring deep = make_dirs(L"deep\\a\\b\\c");
  const size_t components = g_t::filesys_t::parse_path(text_of(deep).c_str()).size();
  ASSERT_GE(components, 4u);
  show(deep);

  // Plus one for the desktop, which is not a path component: 7 components make 8 items.
  EXPECT_EQ(count_items(view->desktop), static_cast<int>(components) + 1);
  EXPECT_FALSE(any_open(view->desktop));
  // Levels follow the shown rows, not the real depth: the closed folders between the desktop and
  // "b" have no row.
  EXPECT_EQ(rows(), (std::vector<std::wstring>{L"0 " + std::wstring(view->desktop->path.disp_name.c_str()), L"1 b",
                                                L"2 c"}));
  ASSERT_TRUE(view->get_current());
  EXPECT_EQ(view->get_current()->path.path.c_str(), text_of(deep));

  // Showing a path beside it makes only what is missing and moves the mark.
  const std::wstring beside = make_dirs(L"deep\\a\\b\\d");
  show(beside);
  // Only "d" is new; it hangs under the "b" that the first path made.
  EXPECT_EQ(count_items(view->desktop), static_cast<int>(components) + 2);
  EXPECT_EQ(rows().back(), L"2 d");
  EXPECT_EQ(view->find(text_of(deep).c_str())->is_current, 0);
}

TEST_F(tree_model, a_pinned_item_inside_closed_folders_is_listed_one_level_below_the_nearest_shown_ancestor) {
  const std::wstring deep = make_dirs(L"pins\\x\\y\\z");
  show(deep);
  item_t* pinned = view->find(text_of(base + L"\\pins").c_str());
  ASSERT_TRUE(pinned);
  pinned->is_pin = 1;
  // The mark is set by hand here, so the row list and the levels must be rebuilt before they are
  // read.
  view->update_traverse();
  ASSERT_GE(view->flat_list.size(), 4u);
  EXPECT_EQ(view->flat_list[1], pinned);
  EXPECT_EQ(pinned->level, 1);

  // Inside an open ancestor it sits at its real depth instead.
  item_t* sandbox = open(base);
  ASSERT_TRUE(sandbox);
  EXPECT_EQ(pinned->level, sandbox->level + 1);
}

TEST_F(tree_model, closing_keeps_the_children_that_hold_the_current_item_or_a_pin) {
  make_dirs(L"close\\keep_pin\\inner");
  make_dirs(L"close\\plain");
  const std::wstring current = make_dirs(L"close\\keep_current\\inner");
  show(current);
  item_t* folder = open(base + L"\\close");
  ASSERT_TRUE(folder);
  ASSERT_EQ(folder->children.size(), 3u);
  item_t* pinned = view->find(text_of(base + L"\\close\\keep_pin").c_str());
  ASSERT_TRUE(pinned);
  // Opening keep_pin lists its "inner", which takes the pin just below: the item called pinned
  // here is the holder, not the one with the mark.
  item_t* pinned_child = open(base + L"\\close\\keep_pin");
  ASSERT_TRUE(pinned_child);
  pinned->children.front()->is_pin = 1;

  // The folder is open, so the click on its triangle closes it. "plain" holds neither mark and
  // goes; the other two stay for what lies below them.
  ASSERT_EQ(run_op([&] { view->on_click_triangle_async(folder); }), "done");
  std::vector<std::wstring> kept = child_names(folder);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::wstring>{L"keep_current", L"keep_pin"}));
  EXPECT_FALSE(folder->is_open);
  EXPECT_FALSE(pinned->is_open);
  EXPECT_EQ(pinned->children.size(), 1u);
}

TEST_F(tree_model, re_listing_keeps_unchanged_children_and_a_vanished_child_holding_the_current_item) {
  make_dirs(L"relist\\stays\\inner");
  make_dirs(L"relist\\goes");
  const std::wstring current = make_dirs(L"relist\\vanishes\\current");
  show(current);
  item_t* folder = open(base + L"\\relist");
  ASSERT_TRUE(folder);
  item_t* stays = view->find(text_of(base + L"\\relist\\stays").c_str());
  ASSERT_TRUE(open(base + L"\\relist\\stays"));
  ASSERT_TRUE(stays->is_open);

  ASSERT_TRUE(::RemoveDirectoryW((base + L"\\relist\\goes").c_str()));
  // RemoveDirectoryW takes only empty folders, so the inner one goes first.
  ASSERT_TRUE(::RemoveDirectoryW((base + L"\\relist\\vanishes\\current").c_str()));
  ASSERT_TRUE(::RemoveDirectoryW((base + L"\\relist\\vanishes").c_str()));
  make_dirs(L"relist\\comes");
  view->update_item(folder);

  std::vector<std::wstring> names = child_names(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"comes", L"stays", L"vanishes"}));
  // The same pointer, still open with its child, shows that the item was reused and not made again
  // from the listing.
  EXPECT_EQ(view->find(text_of(base + L"\\relist\\stays").c_str()), stays);
  EXPECT_TRUE(stays->is_open);
  EXPECT_EQ(stays->children.size(), 1u);
  EXPECT_EQ(folder->children.back()->path.disp_name.c_str(), std::wstring(L"vanishes"));
}

TEST_F(tree_model, two_updates_queued_within_the_delay_re_list_once) {
  make_dirs(L"batch\\first");
  item_t* folder = open(base + L"\\batch");
  ASSERT_TRUE(folder);
  // The icon threads hold an item from taking it for a load to storing what they found, both under the
  // program-wide lock: the count is taken once they are through with the folder, within one hold of the
  // lock, and at the end waited for until they let go of it again.
  run_until([&] {
    g_t::lock_t lock(g_t::cs_t::inst());
    const auto& shown = view->disp_list;
    // Off screen, icon_index_fast is enough to wait for; a shown row must also have its overlay
    // and its full icon settled.
    const bool on_screen = std::find(shown.begin(), shown.end(), folder) != shown.end();
    return folder->icon_index_fast >= 0 &&
           (!on_screen || (folder->overlay_loaded && (folder->icon_by_type || folder->icon_size == view->text_height ||
                                                      folder->icon_index >= 0)));
  }, 5000);
  int refs = 0;
  {
    g_t::lock_t lock(g_t::cs_t::inst());
    refs = folder->ref_count.load();
    view->push_update_item(folder);
    view->push_update_item(folder);
    // The second push finds the folder queued and adds neither an entry nor a reference: from 3
    // references the count goes to 4, not 5.
    EXPECT_EQ(view->update_list.size(), 1u);
    EXPECT_EQ(folder->ref_count.load(), refs + 1);
  }
  make_dirs(L"batch\\second");
  EXPECT_TRUE(run_until([&] { return folder->children.size() == 2; }, 5000));
  // The new child can be seen before the queue lets go of the folder, so the reference needs its
  // own wait.
  EXPECT_TRUE(run_until([&] {
    g_t::lock_t lock(g_t::cs_t::inst());
    return view->update_list.empty() && folder->ref_count.load() == refs;
  }, 5000)) << "the queued reference is dropped after the re-listing";
}

TEST_F(tree_model, a_folder_listed_while_a_path_is_being_made_is_linked_once) {
  const std::wstring race = make_dirs(L"race");
  show(race);
  item_t* folder = view->get_current();
  ASSERT_TRUE(folder);
  const std::wstring deep = make_dirs(L"race\\a\\b");
  path_t target;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(target, deep.c_str()));

  auto result = std::make_shared<std::string>("running");
  // set_path_async gets a pointer, so the closure carries its own copy of the target to point at.
  a_sync_start(result, [this, target] { frame->set_path_async(&target); });
  ASSERT_EQ(*result, "running");  // making the missing paths on a pool thread
  // Meanwhile this thread lists the folder, which brings in "a".
  view->update_item(folder);
  ASSERT_EQ(child_names(folder), (std::vector<std::wstring>{L"a"}));
  item_t* listed = folder->children.front();
  ASSERT_TRUE(run_until([&] { return *result != "running"; }));
  EXPECT_EQ(*result, "done");

  EXPECT_EQ(child_names(folder), (std::vector<std::wstring>{L"a"}));
  // The operation must adopt the item listed meanwhile, neither adding a second "a" nor replacing
  // the first.
  EXPECT_EQ(folder->children.front(), listed);
  ASSERT_EQ(child_names(listed), (std::vector<std::wstring>{L"b"}));
  EXPECT_TRUE(listed->children.front()->is_current);
  EXPECT_EQ(listed->children.front()->parent, listed);
}

}  // namespace
