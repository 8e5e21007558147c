// Path entries following their folders: the merge of a fresh listing under each sort mode, the refresh
// batch and its timer, a folder that has gone, the change fan-out to the views, sorting, opening and
// closing nodes, and each window's temporary node.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/playlist/pl_item_t.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::filesys_t;
using g_t::pl_item_t;
using g_t::test::child_names;
using g_t::test::find_named;
using g_t::test::pump_until;
using names_t = std::vector<std::wstring>;

// Members are built from top to bottom and depend on that order: base is taken from box, and fs
// from tree. Each test gets a sandbox folder and a playlist root of its own, but the file system
// behind them is the process's, so a test that changes other state there has to put it back.
class playlist_updates : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_t::test::use_test_scheduler();
  }

  // A folder below the sandbox holding `names` (folders end with "\").
  std::wstring folder(const std::wstring& name, const names_t& names) {
    // base already ends with a separator, while the returned path has none, so callers add
    // "\\name" to it.
    std::wstring dir = base + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    g_t::test::make_items(dir, names);
    return dir;
  }
  // The unique names of the folder's children in the order the file system lists them.
  names_t listing_order(const std::wstring& dir) {
    g_t::path_t p;
    EXPECT_TRUE(fs->make_path(p, dir.c_str()));
    // The results belong to the caller. Their names are copied into strings first, and free_all
    // then releases the whole list.
    std::vector<filesys_t::gc_result_t*> out;
    EXPECT_TRUE(fs->get_children(&p, &out, sizeof(g_t::path_t), false));
    names_t names;
    for (filesys_t::gc_result_t* r : out) names.push_back(filesys_t::find_last_name(r->path.path.c_str()));
    filesys_t::gc_result_t::free_all(out);
    return names;
  }
  // The new node has only its target and its mode; its children appear at the first refresh.
  pl_item_t* entry(pl_item_t* parent, const std::wstring& dir, g_t::pl_sort_mode_t mode = g_t::pl_sort_parent) {
    pl_item_t* node = g_t::test::add_assigned(parent, dir);
    EXPECT_NE(node, nullptr);
    // EXPECT_NE lets the helper go on after a failure, so the null check is needed before the mode
    // is written.
    if (node) node->sort_mode = mode;
    return node;
  }

  g_t::test::sandbox_t box{"pl_updates"};
  std::wstring base = g_t::without_long_prefix(box.dir());
  g_t::test::test_tree_t tree;
  filesys_t* fs = tree.fs;
  g_t::test::window_scope_t window{0};
};

// Expected order of a sort by name: the folder first, then the files without regard to case and
// with digits compared as numbers. Plain character order would put t10.txt before t9.txt.
const names_t sorted_names = {L"sub", L"T1.txt", L"t9.txt", L"t10.txt"};

TEST_F(playlist_updates, each_sort_mode_lays_out_a_fresh_listing_in_its_own_order) {
  std::wstring dir = folder(L"modes", {L"t10.txt", L"t9.txt", L"sub\\", L"T1.txt"});
  names_t listed = listing_order(dir);
  // The positions checked below count on four names: 0 to 3 for the children and 4 for the
  // placeholder behind them.
  ASSERT_EQ(listed.size(), 4u);
  pl_item_t* sorted_parent = entry(tree.root, base + L"modes");  // the parent's mode must not count
  sorted_parent->sort_mode = g_t::pl_sort_name;
  struct row_t {
    const char* what;
    pl_item_t* parent;
    g_t::pl_sort_mode_t mode;
    names_t expected;
  } rows[] = {
      {"none", tree.root, g_t::pl_sort_none, listed},
      {"name", tree.root, g_t::pl_sort_name, sorted_names},
      {"folder", tree.root, g_t::pl_sort_folder, sorted_names},
      {"same as a parent sorted by name", sorted_parent, g_t::pl_sort_parent, listed},
  };
  // Each row adds a new node for the same folder, so no row starts from children that an earlier
  // one has sorted.
  for (const row_t& row : rows) {
    pl_item_t* node = entry(row.parent, dir, row.mode);
    ASSERT_TRUE(fs->update_pl_item_block(node, true)) << row.what;
    // The last row shows that pl_sort_parent does not take over the parent's name sort: its
    // children stay in listing order.
    EXPECT_EQ(child_names(node), row.expected) << row.what;
    EXPECT_TRUE(node->is_updated) << row.what;
    // The children are walked under the file system's lock. It is released at the end of the row,
    // before the next refresh begins.
    g_t::lock_t l(fs->cs);
    for (pl_item_t* child : *node) {
      if (child->is_placeholder) continue;
      auto at = std::find(listed.begin(), listed.end(), std::wstring(child->unique_name.c_str()));
      // list_pos holds the position in the listing, not in the sorted list. If t9.txt is listed
      // fourth, it has 3 here even though the sort shows it third.
      EXPECT_EQ(child->list_pos, at - listed.begin()) << row.what;  // its place in the listing
      EXPECT_EQ(child->play_mode, child->unique_name.c_str() == std::wstring(L"sub") ? g_t::pl_play_skip : g_t::pl_play_next);
    }
    // The placeholder stays last under every mode, one position after the listed names.
    EXPECT_EQ(node->children_back()->list_pos, 4) << row.what;
  }
}

TEST_F(playlist_updates, a_custom_order_stays_new_files_are_appended_and_removed_ones_go) {
  std::wstring dir = folder(L"custom", {L"a.txt", L"b.txt", L"c.txt", L"d.txt"});
  pl_item_t* node = entry(tree.root, dir, g_t::pl_sort_custom);
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  {
    g_t::lock_t l(fs->cs);
    // Sorting stops one short of the end because the last child is the placeholder, which has to
    // stay there.
    std::sort(node->children.begin(), node->children.end() - 1,
              [](pl_item_t* a, pl_item_t* b) { return wcscmp(a->unique_name.c_str(), b->unique_name.c_str()) > 0; });
  }
  ASSERT_EQ(child_names(node), (names_t{L"d.txt", L"c.txt", L"b.txt", L"a.txt"}));
  pl_item_t* gone = find_named(node, L"b.txt");
  ASSERT_NE(gone, nullptr);
  // The refresh takes b.txt out of the tree. Without this hold, reading gone->parent afterwards
  // could touch a freed node.
  g_t::pl_hold_t held(gone);  // a view still holds it
  pl_item_t* kept = find_named(node, L"c.txt");

  ASSERT_TRUE(::DeleteFileW((dir + L"\\b.txt").c_str()));
  g_t::test::make_items(dir, {L"e.txt"});
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  // The survivors keep their custom order d, c, a, and e.txt goes behind them but before the
  // placeholder.
  EXPECT_EQ(child_names(node), (names_t{L"d.txt", L"c.txt", L"a.txt", L"e.txt"}));
  EXPECT_EQ(find_named(node, L"c.txt"), kept);  // the same node, with whatever it carries
  EXPECT_EQ(gone->parent, nullptr);
  g_t::lock_t l(fs->cs);
  // One name went and one came, so the listing has four again and the placeholder's position is 4,
  // not 5.
  EXPECT_EQ(node->children_back()->list_pos, 4);
}

TEST_F(playlist_updates, a_child_that_stays_keeps_its_node_with_its_open_mark_and_pin) {
  std::wstring dir = folder(L"marks", {L"a.txt", L"sub\\"});
  pl_item_t* node = entry(tree.root, dir, g_t::pl_sort_name);
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  pl_item_t* sub = find_named(node, L"sub");
  pl_item_t* a = find_named(node, L"a.txt");
  ASSERT_TRUE(sub && a);
  {
    g_t::lock_t l(fs->cs);
    // The mark goes to the current window, which the fixture sets to 0; hence is_open[0] and a
    // count of one below.
    sub->mark_open();
    a->is_pin = 1;
  }
  // By name, 0.txt belongs between the folder and a.txt, so the merge has to insert a new node
  // between two that it keeps.
  g_t::test::make_items(dir, {L"0.txt"});
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  EXPECT_EQ(child_names(node), (names_t{L"sub", L"0.txt", L"a.txt"}));
  // Comparing pointers matters here: a new node with the same name would have lost the open mark
  // and the pin.
  EXPECT_EQ(find_named(node, L"sub"), sub);
  EXPECT_EQ(find_named(node, L"a.txt"), a);
  EXPECT_TRUE(sub->is_open[0]);
  EXPECT_EQ(sub->open_count.load(), 1u);
  EXPECT_TRUE(a->is_pin);
}

TEST_F(playlist_updates, two_children_with_one_text_are_told_apart_by_their_last_item_id) {
  std::wstring dir = folder(L"twins", {L"x.txt", L"y.txt"});
  // Custom mode keeps the children in the order they are added below, so a swap by the merge would
  // show.
  pl_item_t* node = entry(tree.root, dir, g_t::pl_sort_custom);
  // Two items of a folder that shows them under one text, as a virtual folder may.
  const std::wstring text = dir + L"\\same";
  pl_item_t* first = entry(node, dir + L"\\x.txt");
  pl_item_t* second = entry(node, dir + L"\\y.txt");
  // Only the text of the path is overwritten. Each twin's item id list still leads to its own
  // file.
  for (pl_item_t* twin : {first, second}) twin->path.path.assign(text.c_str());

  std::vector<filesys_t::gc_result_t*> fresh;
  for (pl_item_t* from : {second, first}) {  // the listing shows them the other way round
    filesys_t::gc_result_t* r = filesys_t::gc_result_t::make(sizeof(pl_item_t));
    r->path = from->path;
    fresh.push_back(r);
  }
  // This merges a hand-made listing directly, with no folder read, so the test decides the order
  // of the twins.
  ASSERT_TRUE(fs->update_pl_item_children(node, fresh));
  g_t::lock_t l(fs->cs);
  // Two twins and the placeholder: neither was dropped as a duplicate or added a second time.
  ASSERT_EQ(node->children.size(), 3u);
  EXPECT_EQ(node->children[0], first);
  EXPECT_EQ(node->children[1], second);
  // The listing had second at 0 and first at 1. Matching by text alone could pair the first twin
  // with the first result and swap these positions.
  EXPECT_EQ(second->list_pos, 0);
  EXPECT_EQ(first->list_pos, 1);
}

TEST_F(playlist_updates, sorting_an_entry_reorders_its_children_and_mode_none_returns_to_the_listing) {
  std::wstring dir = folder(L"sorting", {L"t10.txt", L"t9.txt", L"sub\\", L"T1.txt"});
  pl_item_t* node = entry(tree.root, dir, g_t::pl_sort_none);
  ASSERT_TRUE(fs->update_pl_item_block(node, true));
  const names_t listed = child_names(node);
  node->sort_mode = g_t::pl_sort_folder;
  // Writing sort_mode is a plain field assignment; this call applies it to the children.
  fs->sort_pl_item(node);
  EXPECT_EQ(child_names(node), sorted_names);
  node->sort_mode = g_t::pl_sort_none;
  // The earlier sort must not have lost the listing order, since mode none has to bring it back.
  fs->sort_pl_item(node);
  EXPECT_EQ(child_names(node), listed);
  g_t::lock_t l(fs->cs);
  EXPECT_TRUE(node->children_back()->is_placeholder);
}

TEST_F(playlist_updates, three_pushes_within_the_batch_time_refresh_the_node_once) {
  std::wstring dir = folder(L"batch", {L"a.txt"});
  g_t::test::view_recorder_t views;
  pl_item_t* node = entry(tree.root, dir);
  for (int i = 0; i < 3; ++i) {
    // The pushes come at about 0, 80 and 160 ms, all within the 300 ms counted from the first.
    // Pumping between them gives a timer that fires too early the chance to show itself.
    if (i) g_t::test::pump_for(80);
    fs->push_update_pl_item(node);
  }
  EXPECT_FALSE(node->is_updated);  // the batch waits 300 ms after the first push
  // The pane is told last in a round of changes, so once its line is there the file list's line is
  // too.
  ASSERT_TRUE(pump_until([&] { return views.count("pl pane") > 0; }));
  // 400 ms is longer than one batch time, so a second batch started by the later pushes would
  // raise the counts below.
  g_t::test::pump_for(400);
  EXPECT_EQ(child_names(node), (names_t{L"a.txt"}));
  EXPECT_EQ(views.count("pl filelist"), 1u);
  EXPECT_EQ(views.count("pl pane"), 1u);
  EXPECT_EQ(node->ref_count.load(), 1u);  // the queues gave their references back
}

TEST_F(playlist_updates, a_batch_refreshes_every_node_even_when_the_folder_of_one_between_them_cannot_be_read) {
  // The middle target counts as a folder but lists nothing: an archive no plug-in host reads here.
  fs->susie_archive_exts.set({L".zip"});
  // The destructor clears the archive extensions even when an ASSERT leaves the test early. The
  // file system outlives the test, so the setting would otherwise reach later ones.
  struct reset_t {
    filesys_t* fs;
    ~reset_t() { fs->susie_archive_exts.set({}); }
  } reset{fs};
  std::wstring dirs[3] = {folder(L"one", {L"1.txt"}), folder(L"two", {L"pack.zip"}) + L"\\pack.zip",
                          folder(L"three", {L"3.txt"})};
  g_t::test::view_recorder_t views;
  pl_item_t* nodes[3];
  for (int i = 0; i < 3; ++i) nodes[i] = entry(tree.root, dirs[i]);
  // The failing read is tested only if the middle node passes for a folder, so that is checked
  // first.
  ASSERT_TRUE(nodes[1]->path.is_folder());
  // Nothing is pumped between the pushes, so all three nodes wait for the same batch.
  for (pl_item_t* node : nodes) fs->push_update_pl_item(node);
  // Waiting for the last node as well makes sure that the batch went on past the one that fails.
  ASSERT_TRUE(pump_until([&] { return views.count("pl pane") > 0 && nodes[2]->is_updated; }));
  EXPECT_EQ(child_names(nodes[0]), (names_t{L"1.txt"}));
  EXPECT_EQ(child_names(nodes[2]), (names_t{L"3.txt"}));
  // A failed refresh also counts as done; is_update_failed is what tells it from a successful one.
  EXPECT_TRUE(nodes[1]->is_updated);
  EXPECT_TRUE(nodes[1]->is_update_failed);
  EXPECT_FALSE(nodes[0]->is_update_failed);
  g_t::test::pump_for(50);
  for (pl_item_t* node : nodes) EXPECT_EQ(node->ref_count.load(), 1u);
}

TEST_F(playlist_updates, the_change_fan_out_visits_each_window_in_use_in_order_with_the_tree_lock_first) {
  // Only windows 0 and 3 are in use. A line for the spare window 1 or for window 2, still being
  // built, would break the comparison of the whole call list.
  g_t::test::view_recorder_t views({{0, g_t::window_in_use},
                                    {1, g_t::window_spare},
                                    {2, g_t::window_being_built},
                                    {3, g_t::window_in_use}});
  pl_item_t* node = g_t::test::add_folder(tree.root, L"v");
  // Read after the folder is added, so that the difference below comes from the two pushes alone.
  const uint32_t before = node->change_count;
  fs->push_on_update_pl_item(node);
  fs->push_on_update_pl_item(node);
  // One pane line for each of the two windows in use marks the end of the round.
  ASSERT_TRUE(pump_until([&] { return views.count("pl pane") == 2; }));
  g_t::test::pump_for(50);
  std::vector<std::string> per_window;
  for (const char* w : {" w0", " w3"}) {
    for (const char* what : {"pl filelist%s", "pl tree0%s +tree0 +fs", "pl tree1%s +tree1 +fs", "pl address0%s",
                             "pl address1%s", "pl viewer%s"}) {
      char line[64];
      // The window goes in before the lock marks: "pl tree0%s +tree0 +fs" with " w3" gives "pl
      // tree0 w3 +tree0 +fs".
      snprintf(line, sizeof line, what, w);
      per_window.push_back(line);
    }
  }
  // The pins are told once for the whole round, before the views of any window.
  std::vector<std::string> expected = {"pl pins w16"};
  expected.insert(expected.end(), per_window.begin(), per_window.end());
  // The panes follow after the views of both windows, not at the end of each window's group.
  expected.push_back("pl pane undo off redo off w0");
  expected.push_back("pl pane undo off redo off w3");
  EXPECT_EQ(views.calls, expected);
  // Both pushes raise the node's change count, although the views are told only once.
  EXPECT_EQ(node->change_count, before + 2);
  EXPECT_EQ(node->ref_count.load(), 1u);
}

// A command without effect: the buttons depend on the length of the undo list and the position in
// it, not on what a command does.
struct nothing_cmd_t : filesys_t::pl_cmd_t {
  void redo() override {}
  void undo() override {}
  const wchar_t* name() override { return L"nothing"; }
};

TEST_F(playlist_updates, the_panes_undo_and_redo_buttons_follow_the_undo_position) {
  g_t::test::view_recorder_t views;
  struct row_t {
    size_t commands;
    // Commands before this position can be undone and those from it on redone. With one command,
    // position 1 turns undo on and position 0 turns redo on.
    int32_t pos;
    const char* expected;
  } rows[] = {
      {0, 0, "pl pane undo off redo off w0"},
      {1, 1, "pl pane undo on redo off w0"},
      {1, 0, "pl pane undo off redo on w0"},
  };
  for (const row_t& row : rows) {
    {
      // The lock covers only the change to the list and the position, and is released before
      // update_playlist tells the panes.
      g_t::lock_t l(fs->cs);
      while (fs->undo_list.size() < row.commands) fs->undo_list.push_back(new nothing_cmd_t);
      fs->undo_pos = row.pos;
    }
    views.calls.clear();
    // The pane is told during this call, so nothing has to be pumped before the check.
    fs->update_playlist();
    EXPECT_EQ(views.calls, std::vector<std::string>{row.expected});
  }
  g_t::lock_t l(fs->cs);
  // The list belongs to the process's file system, so the test deletes its commands and sets the
  // position back to 0.
  for (filesys_t::pl_cmd_t* c : fs->undo_list) delete c;
  fs->undo_list.clear();
  fs->undo_pos = 0;
}

TEST_F(playlist_updates, opening_a_node_two_levels_down_opens_the_chain_and_closing_prunes_its_entries) {
  std::wstring dir = folder(L"album", {L"x.mp3", L"y.mp3"});
  pl_item_t* music = g_t::test::add_folder(tree.root, L"music");
  pl_item_t* album = entry(music, dir);
  bool opened = false;
  // run_async returns only after the operation has ended, so the captured reference stays valid
  // and opened is set when it is read.
  ASSERT_TRUE(g_t::test::run_async([&] { opened = fs->open_pl_item_async(album); }));
  EXPECT_TRUE(opened);
  // Only the album was asked for, yet its ancestors are opened too, each once and for window 0
  // alone.
  for (pl_item_t* n : {tree.root, music, album}) {
    EXPECT_TRUE(n->is_open[0]) ;
    EXPECT_FALSE(n->is_open[1]);
    EXPECT_EQ(n->open_count.load(), 1u);
  }
  EXPECT_EQ(child_names(album), (names_t{L"x.mp3", L"y.mp3"}));

  // A second opening changes nothing.
  ASSERT_TRUE(g_t::test::run_async([&] { opened = fs->open_pl_item_async(album); }));
  // The count stays at 1 instead of going to 2, so the single close below is enough.
  EXPECT_EQ(album->open_count.load(), 1u);

  EXPECT_TRUE(fs->close_pl_item(album));
  EXPECT_FALSE(album->is_open[0]);
  // Closing goes no further than the node itself; the parent stays open.
  EXPECT_TRUE(music->is_open[0]);
  EXPECT_TRUE(child_names(album).empty());  // entries with nothing of their own are not kept
}

TEST_F(playlist_updates, a_window_gets_one_temporary_node_however_often_it_is_attached) {
  // This makes window 2 current in place of the fixture's window 0, which is why the temporary
  // node appears in temp[2].
  g_t::test::window_scope_t w2(2);
  fs->attach_window();
  pl_item_t* temp = tree.root->temp[2];
  ASSERT_NE(temp, nullptr);
  fs->attach_window();
  EXPECT_EQ(tree.root->temp[2], temp);
  EXPECT_STREQ(temp->unique_name.c_str(), L"<Temporary>");
  EXPECT_EQ(temp->play_mode, g_t::pl_play_stop);
  EXPECT_TRUE(temp->is_temp);
  {
    g_t::lock_t l(fs->cs);
    // The temporary node comes first among the root's children, ahead of the placeholder.
    EXPECT_EQ(tree.root->children_at(0), temp);
    EXPECT_EQ(tree.root->children_size(), 2);  // the temporary node and the placeholder
  }
  // Detaching clears the window's slot and also takes the node out of the root's children, leaving
  // just the placeholder.
  fs->detach_window();
  EXPECT_EQ(tree.root->temp[2], nullptr);
  g_t::lock_t l(fs->cs);
  EXPECT_EQ(tree.root->children_size(), 1);
}

}  // namespace
