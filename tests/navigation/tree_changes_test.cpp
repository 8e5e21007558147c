// The folder tree following shell changes delivered through the change notifier on real folders
// (renames, new folders in open and closed folders, contents-updated events), renamed playlists and
// changed saved searches, with the pins that follow them.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/parked_saver.h"

namespace {

using g_t::path_t;
using g_t::tree_view_t;
using item_t = tree_view_t::item_t;
using names_t = std::vector<std::wstring>;

// Both links, the one made for each test and the parked one, are built from these options, so they
// differ only in how long they live.
g_t::saver_t::options_t idle_options() {
  return g_t::test::parked_saver_options(L"tree_changes_test");
}

// The static is built on the first call and then outlives every fixture, so the tree can keep
// using it after a test's own link is gone.
g_t::saver_t& parked_link() {
  static g_t::saver_t parked(idle_options());
  return parked;
}

// Keeps the order of the children, so comparing the result with a names_t checks order and count
// as well as spelling.
names_t names_of(item_t* item) {
  names_t out;
  for (item_t* child : item->children) out.push_back(child->path.disp_name.c_str());
  return out;
}

// Looks at direct children only, by exact, case-sensitive name.
bool has_name(item_t* item, const wchar_t* name) {
  names_t names = names_of(item);
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Gives each test a tree wired to the change links and a pin saver of its own. Because the link is
// new for each test, a dirty mark found on it comes from that test's pins and not from an earlier
// one.
class tree_changes : public g_t::test::tree_test_t {
 protected:
  // The link has to exist before it can be installed as the pin saver, so that step comes last.
  void SetUp() override {
    tree_test_t::SetUp();
    links = std::make_unique<g_t::test::change_links_t>(std::vector<int>{0});
    link = std::make_unique<g_t::saver_t>(idle_options());
    tree_view_t::install_pin_saver(*link);
  }
  // The parked link takes over first, since the test's own link dies with the fixture right after
  // this. The change links go last, once the base fixture has taken down the tree that they
  // served.
  void TearDown() override {
    tree_view_t::install_pin_saver(parked_link());
    tree_test_t::TearDown();
    links.reset();
  }
  // Returns a copy made while the lock is held, so a test can compare it freely while the real
  // list goes on changing. The items are compared by address.
  std::vector<item_t*> queued() {
    g_t::lock_t lock(g_t::cs_t::inst());
    return view->update_list;
  }

  std::unique_ptr<g_t::test::change_links_t> links;
  // Still alive during TearDown, which replaces it as the pin saver before it is destroyed.
  std::unique_ptr<g_t::saver_t> link;
};

// Separates two effects of one rename: the texts below the folder are rewritten in place, while
// the parent is queued for a new listing. The folder "unlisted" tells them apart, as it would
// appear under the renamed item if that had been listed too.
TEST_F(tree_changes, a_renamed_folder_rewrites_the_items_below_without_listing_them_and_its_parent_is_listed_later) {
  make_dirs(L"ren\\old\\x\\y");
  item_t* x = open(base + L"\\ren\\old\\x");
  ASSERT_TRUE(x);
  item_t* old_item = x->parent;
  item_t* ren = old_item->parent;
  ASSERT_TRUE(has_name(x, L"y"));
  item_t* y = x->children[0];
  path_t x_path = x->path;
  tree_view_t::add_pin_async(&x_path);
  ASSERT_TRUE(run_until([&] { return x->is_pin != 0; }));  // the pin's path is made on a pool thread
  make_dirs(L"ren\\old\\unlisted");  // there on disk, never listed: a listing of the renamed folder shows it

  const std::wstring from = base + L"\\ren\\old", to = base + L"\\ren\\new";
  // The disk changes before the event is sent, so the parent's later listing already finds "new"
  // there.
  ASSERT_TRUE(::MoveFileW(from.c_str(), to.c_str()));
  g_t::test::notify_paths(SHCNE_RENAMEFOLDER, from, to);
  ASSERT_TRUE(run_until([&] { return std::wstring(old_item->path.disp_name.c_str()) == L"new"; }));
  const std::wstring new_text = text_of(to);
  EXPECT_EQ(old_item->path.path.c_str(), new_text);
  // The same objects below, with their texts rewritten.
  ASSERT_EQ(old_item->children, std::vector<item_t*>{x});
  EXPECT_EQ(x->children, std::vector<item_t*>{y});
  EXPECT_EQ(x->path.path.c_str(), new_text + L"\\x");
  EXPECT_EQ(y->path.path.c_str(), new_text + L"\\x\\y");
  // Compared without regard to case, as Windows file names are.
  EXPECT_EQ(_wcsicmp(y->path.get_fs_path(), (to + L"\\x\\y").c_str()), 0);
  // The parent waits for its listing, which keeps the renamed item's object.
  EXPECT_EQ(queued(), std::vector<item_t*>{ren});
  // The queue had to be read before this wait, because the listing that empties it runs during it.
  ASSERT_TRUE(run_until([&] { return queued().empty(); }));
  // An empty queue says only that the item was taken off it, so some time is left for late results
  // before the names are read.
  settle(100);
  EXPECT_EQ(names_of(ren), names_t{L"new"});
  EXPECT_EQ(ren->children[0], old_item);
  EXPECT_FALSE(has_name(old_item, L"unlisted"));

  // The pin below followed (on a pool thread) and is marked for saving.
  EXPECT_TRUE(run_until([&] {
    // The entries are reached by reference, so the lock is held until the comparison is done. It
    // is released between tries, which lets the pool thread make its change.
    g_t::lock_t pins(tree_view_t::get_pin_lock());
    const auto& entries = tree_view_t::get_pined_paths().entries;
    return entries.size() == 1 && entries[0]->text == new_text + L"\\x";
  }));
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));
  EXPECT_TRUE(run_until([&] { return x->is_pin != 0; }));
}

// A folder reached through a shell folder can sit at the depth of the renamed item's path while it
// holds that path (its depth counts the shell's chain, not the path's backslashes). Its one listed
// child is searched like many.
TEST_F(tree_changes, a_rename_is_found_below_a_folder_at_the_same_depth_with_a_single_listed_child) {
  make_dirs(L"solo\\only");
  item_t* solo = open(base + L"\\solo");
  ASSERT_TRUE(solo);
  ASSERT_EQ(names_of(solo), names_t{L"only"});
  item_t* only = solo->children[0];
  const std::wstring old_text = base + L"\\solo\\only";
  // One more than the number of backslashes: C:\t\solo\only has three, which gives depth 4.
  const int depth = static_cast<int>(std::count(old_text.begin(), old_text.end(), L'\\')) + 1;
  // Both items get the depth of the path sought, so a search that stopped at items of that depth
  // would end at "solo" and miss its child. path_depth_done is set as well, so that the planted
  // depth counts as already worked out.
  for (item_t* item : {solo, only}) {
    item->path_depth_done = 1;
    item->path_depth = depth;
  }
  std::vector<item_t*> found;
  // Called directly from the root, with no event and no rename on disk; the matches are read from
  // `found`.
  view->desktop->rename(old_text.c_str(), depth, found);
  EXPECT_EQ(found, std::vector<item_t*>{only});
}

TEST_F(tree_changes, a_folder_made_in_an_open_folder_queues_it_once_and_one_made_in_a_closed_folder_nothing) {
  make_dirs(L"made\\open_one");
  make_dirs(L"made\\closed_one");
  item_t* open_one = open(base + L"\\made\\open_one");
  ASSERT_TRUE(open_one);
  // Listing "made" on the way to open_one also gave this item, which is therefore in the tree
  // without having been opened.
  item_t* closed_one = view->find(text_of(base + L"\\made\\closed_one").c_str());
  ASSERT_TRUE(closed_one);
  ASSERT_FALSE(closed_one->is_open);

  // All three folders are on disk before the first event, so one listing of open_one can show both
  // of its new ones.
  make_dirs(L"made\\open_one\\n1");
  make_dirs(L"made\\open_one\\n2");
  make_dirs(L"made\\closed_one\\c1");
  for (const wchar_t* made : {L"\\made\\open_one\\n1", L"\\made\\open_one\\n2", L"\\made\\closed_one\\c1"})
    g_t::test::notify_paths(SHCNE_MKDIR, base + made);
  ASSERT_TRUE(run_until([&] { return !queued().empty(); }));
  // An exact comparison: a second entry for open_one, or one for closed_one, would fail it.
  EXPECT_EQ(queued(), std::vector<item_t*>{open_one});
  ASSERT_TRUE(run_until([&] { return has_name(open_one, L"n2"); }));
  EXPECT_EQ(names_of(open_one), (names_t{L"n1", L"n2"}));
  EXPECT_TRUE(closed_one->children.empty());
}

TEST_F(tree_changes, a_contents_updated_event_without_an_item_list_queues_every_open_folder) {
  make_dirs(L"every\\a\\b");
  ASSERT_TRUE(open(base + L"\\every\\a"));
  std::vector<item_t*> open_items;
  // A std::function, because the lambda has to call itself. Playlist items are left out of the
  // expected list, but their children are still visited.
  std::function<void(item_t*)> collect = [&](item_t* item) {
    if (item->is_open && !item->path.is_pl_item) open_items.push_back(item);
    for (item_t* child : item->children) collect(child);
  };
  collect(view->desktop);
  // Keeps the final comparison from passing on a nearly empty tree.
  ASSERT_GE(open_items.size(), 3u);

  // The shell allocates this list and the caller frees it, here once the event has been sent. The
  // desktop's list is the empty one, so the event names no folder below it.
  ITEMIDLIST* desktop = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop)));
  ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, desktop, nullptr);
  ::CoTaskMemFree(desktop);
  ASSERT_TRUE(run_until([&] { return !queued().empty(); }));
  std::vector<item_t*> got = queued();
  // Sorted by address on both sides, since the order of the queue is not what is tested.
  std::sort(got.begin(), got.end());
  std::sort(open_items.begin(), open_items.end());
  EXPECT_EQ(got, open_items);
}

TEST_F(tree_changes, renamed_playlists_show_their_new_names_listed_when_open_texts_only_when_closed_pins_kept) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  g_t::pl_item_t* root = g_t::test::install_pl_root();
  g_t::pl_item_t* shown = g_t::test::add_folder(root, L"shown");
  g_t::test::add_folder(shown, L"inner");
  g_t::pl_item_t* folded = g_t::test::add_folder(root, L"folded");
  item_t* shown_item = nullptr;
  // The pointer leaves the operation through the capture and is used only after run_op has
  // reported "done".
  ASSERT_EQ(run_op([&] {
              shown_item = view->open_item_async(L"<Playlist>\\shown");
              view->update_traverse();
            }),
            "done");
  ASSERT_TRUE(shown_item);
  item_t* folded_item = view->find(L"<Playlist>\\folded");
  ASSERT_TRUE(folded_item);
  path_t folded_path = folded_item->path;
  tree_view_t::add_pin_async(&folded_path);
  ASSERT_TRUE(run_until([&] { return folded_item->is_pin != 0; }));

  fs->rename_pl_item(shown, L"shown2");
  fs->rename_pl_item(folded, L"folded2");
  // Waits for the second rename only; the first was made before it and is then checked without a
  // wait of its own.
  ASSERT_TRUE(run_until([&] { return std::wstring(folded_item->path.disp_name.c_str()) == L"folded2"; }));
  EXPECT_STREQ(folded_item->path.path.c_str(), L"<Playlist>\\folded2");
  EXPECT_FALSE(folded_item->is_open);
  EXPECT_STREQ(shown_item->path.disp_name.c_str(), L"shown2");
  EXPECT_STREQ(shown_item->path.path.c_str(), L"<Playlist>\\shown2");
  ASSERT_TRUE(run_until([&] { return queued().empty(); }));
  EXPECT_EQ(names_of(shown_item), names_t{L"inner"});
  {
    g_t::lock_t pins(tree_view_t::get_pin_lock());
    // An ASSERT, because the next line reads entry 0. Exactly one entry also shows that the rename
    // moved the pin instead of adding another.
    ASSERT_EQ(tree_view_t::get_pined_paths().entries.size(), 1u);
    EXPECT_EQ(tree_view_t::get_pined_paths().entries[0]->text, L"<Playlist>\\folded2");
  }
  EXPECT_TRUE(folded_item->is_pin);
  EXPECT_TRUE(link->is_dirty(g_t::saver_pin));
  g_t::test::remove_pl_root(root);
}

TEST_F(tree_changes, a_changed_saved_search_relists_the_everything_root) {
  item_t* everything = nullptr;
  ASSERT_EQ(run_op([&] {
              everything = view->open_item_async(L"<Everything>");
              view->update_traverse();
            }),
            "done");
  ASSERT_TRUE(everything);
  const wchar_t* query = L"velkin tree test search";
  // The name must be missing at first, or its appearance below would prove nothing.
  ASSERT_FALSE(has_name(everything, query));
  g_t::filesys_t::inst()->add_ev_item(query);
  ASSERT_TRUE(run_until([&] { return has_name(everything, query); }));
  // Checks the opposite change and also takes the added search out of the shared list again.
  g_t::filesys_t::inst()->remove_ev_item(query);
  ASSERT_TRUE(run_until([&] { return !has_name(everything, query); }));
}

}  // namespace
