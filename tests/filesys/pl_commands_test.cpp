// Undoable playlist edits: each command done, undone and redone in one tree, the undo list's cuts and
// pane refreshes, the commands' names, refused and repaired moves and deletes, and the shuffle beside a
// thread that saves the tree.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/thread_record.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_cmd.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "filesys/view_links.h"
#include "tests/filesys/filesys_test_support.h"
#include "tests/filesys/playlist_support.h"
#include "tests/support/parked_saver.h"
#include "tests/support/sandbox.h"
#include "ui/device/language.h"

namespace {

using g_t::filesys_t;
using g_t::pl_item_t;
using g_t::test::child_names;
using g_t::test::find_named;
using names_t = std::vector<std::wstring>;

// Both the probe's live links and the one its destructor parks are built from these options, so
// they differ in lifetime only.
g_t::saver_t::options_t idle_link_options() {
  return g_t::test::parked_saver_options(L"pl_commands_test");
}

// Whether the steps since the last look marked the playlist for the saver: each look installs a fresh
// link, whose marks start clear.
class dirty_probe_t {
 public:
  // A link is in place from the start, so the first take() covers everything done since the probe
  // was made.
  dirty_probe_t() { renew(); }
  ~dirty_probe_t() {
    // The sources move to a link that lives until the process ends, because link_ is destroyed
    // right after this body and must not stay installed.
    static g_t::saver_t parked(idle_link_options());
    filesys_t::install_saver_sources(parked);
  }
  // Reading also resets: a mark is reported by one call only, so a test has to call this after
  // each step it wants to judge on its own.
  bool take() {
    bool dirty = link_->is_dirty(g_t::saver_playlist);
    renew();
    return dirty;
  }

 private:
  void renew() {
    auto next = std::make_unique<g_t::saver_t>(idle_link_options());
    // The new link is installed before the assignment below destroys the old one, so the file
    // system changes over while both still exist.
    filesys_t::install_saver_sources(*next);
    link_ = std::move(next);
  }
  std::unique_ptr<g_t::saver_t> link_;
};

// A language file's bytes: the byte-order mark, then the text in UTF-16 little-endian.
std::string utf16_file(const std::wstring& text) {
  std::string out = "\xFF\xFE";
  // Each unit is written low byte first, so U+79FB becomes FB 79 and the letter M becomes 4D 00.
  // The zero bytes are kept because std::string counts its length.
  for (wchar_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return out;
}

std::wstring joined(const names_t& names) {
  std::wstring out;
  // The space is added only once something has been written, so there is none at either end, and
  // an empty list gives an empty string.
  for (const std::wstring& n : names) out += (out.empty() ? L"" : L" ") + n;
  return out;
}

class pl_commands : public ::testing::Test {
 protected:
  void SetUp() override {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    g_t::test::use_test_scheduler();
  }
  void TearDown() override {
    // The callback captures locals of the test body by reference, and these are gone by now. It is
    // removed first, before the commands are deleted and before the fixture's tree pumps messages
    // in its destructor.
    g_t::pl_window_links_t::set_playing_node_held(1, nullptr);
    lock_t l(fs->cs);
    // The list holds plain pointers, so the commands are deleted by hand. They hold references to
    // their nodes, which have to be let go before the tree is taken down. The position goes back
    // to 0 to match the empty list.
    for (filesys_t::pl_cmd_t* c : fs->undo_list) delete c;
    fs->undo_list.clear();
    fs->undo_pos = 0;
  }
  using lock_t = g_t::lock_t;

  // Makes a real directory with real items in the sandbox and returns its path, ready to be
  // assigned to a node.
  std::wstring folder(const std::wstring& name, const names_t& names) {
    std::wstring dir = base + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    g_t::test::make_items(dir, names);
    return dir;
  }
  pl_item_t* folder_node(pl_item_t* parent, const wchar_t* name, const names_t& children) {
    pl_item_t* node = g_t::test::add_folder(parent, name);
    for (const std::wstring& c : children) g_t::test::add_folder(node, c.c_str());
    return node;
  }
  // A node assigned to a folder of the sandbox, with the folder's items as its children.
  pl_item_t* listed_node(pl_item_t* parent, const std::wstring& dir) {
    pl_item_t* node = g_t::test::add_assigned(parent, dir);
    EXPECT_NE(node, nullptr);
    // EXPECT does not leave the function, hence the second test for null. The block update fills
    // in the children before the caller looks for them by name.
    if (node) EXPECT_TRUE(fs->update_pl_item_block(node, true));
    return node;
  }
  // Takes a node out of its list behind the commands' backs, as a refresh of its folder would.
  void drop_from_tree(pl_item_t* node) {
    lock_t l(fs->cs);
    pl_item_t* parent = node->parent;
    // The node must be in its parent's list: erasing the end iterator would be undefined.
    parent->children.erase(std::find(parent->children.begin(), parent->children.end(), node));
    node->parent = nullptr;
    // Gives up the reference that the tree held. A command that still holds the node keeps it
    // alive, and that is the case the undo has to cope with.
    node->release();
  }
  // The digit after the label is the sort mode, so D2[x.txt z.txt] is list D sorted by name, and 1
  // stands for a custom order. A change of mode thus shows up in the same string as a change of
  // order.
  std::wstring list(const wchar_t* label, pl_item_t* node) {
    return std::wstring(label) + std::to_wstring(node->sort_mode) + L"[" + joined(child_names(node)) + L"]";
  }
  size_t commands() {
    lock_t l(fs->cs);
    return fs->undo_list.size();
  }
  // The number of commands currently done: with three commands and two of them undone it is 1, and
  // the next command to be redone is the one at index 1.
  int pos() {
    lock_t l(fs->cs);
    return fs->undo_pos;
  }

  // Members are built in this order and destroyed in reverse. The base path needs the sandbox and
  // fs needs the tree, and the tree must go before the folders its nodes are assigned to.
  g_t::test::sandbox_t box{"pl_commands"};
  std::wstring base = g_t::without_long_prefix(box.dir());
  g_t::test::test_tree_t tree;
  filesys_t* fs = tree.fs;
  g_t::test::window_scope_t window{0};
};

TEST_F(pl_commands, every_command_is_done_undone_and_redone_in_one_tree) {
  // Window 1 is listed beside window 0 because the last row's shuffle depends on what window 1's
  // player is playing.
  g_t::test::view_recorder_t views({{0, g_t::window_in_use}, {1, g_t::window_in_use}});
  dirty_probe_t dirty;
  pl_item_t* a = folder_node(tree.root, L"A", {L"a1", L"a2", L"a3", L"a4"});
  pl_item_t* b = folder_node(tree.root, L"B", {L"b1", L"b2"});
  pl_item_t* d = listed_node(tree.root, folder(L"del", {L"x.txt", L"y.txt", L"z.txt"}));
  pl_item_t* s = listed_node(tree.root, folder(L"sorted", {L"a.txt", L"b.txt", L"c.txt"}));
  g_t::test::make_items(base, {L"single.txt"});
  pl_item_t* f = g_t::test::add_assigned(tree.root, base + L"single.txt");
  pl_item_t* p = folder_node(tree.root, L"P", {L"p1", L"p2", L"p3", L"G"});
  ASSERT_TRUE(d && s && f);
  pl_item_t* g = find_named(p, L"G");
  pl_item_t* g1 = g_t::test::add_folder(g, L"g1");
  d->sort_mode = g_t::pl_sort_name;
  {
    lock_t l(fs->cs);  // a custom order of S: c, a, b
    // The list is a, b, c and the placeholder. Rotating from the third entry brings c to the
    // front, and stopping one short of the end keeps the placeholder last.
    std::rotate(s->children.begin(), s->children.begin() + 2, s->children.end() - 1);
    s->sort_mode = g_t::pl_sort_custom;
  }
  // Window 1's player plays a grandchild of P; window 0 plays nothing.
  std::atomic<int> asked{0}, asked_with_fs_lock{0};
  g_t::pl_window_links_t::set_playing_node_held(1, [&]() -> pl_item_t* {
    ++asked;
    if (g_t::cs_t::is_held()) ++asked_with_fs_lock;
    // The node is handed out with a reference added for the receiver, so it stays valid even if
    // the tree drops it meanwhile.
    g1->ref_count.fetch_add(1);
    return g1;
  });
  pl_item_t* inserted = new pl_item_t();
  inserted->name.assign(L"n1");

  auto state = [&] {
    std::wstring out = list(L"A", a) + L" " + list(L"B", b) + L" " + list(L"D", d) + L" " + list(L"S", s);
    // The lists above lock for themselves in child_names; the fields read directly from here on
    // need the lock taken here.
    lock_t l(fs->cs);
    pl_item_t* a2 = a->find_child(L"a2");
    out += L" a2:pin" + std::to_wstring(a2->is_pin) + L",play" + std::to_wstring(a2->play_mode);
    out += L" F:shuffle" + std::to_wstring(f->is_shuffle) + L" P:shuffle" + std::to_wstring(p->is_shuffle);
    // G is the child of P that contains the playing g1, and 0 puts it first in the shuffled order.
    // The order is printed only while P is shuffled, so a value left over after an undo makes no
    // difference.
    if (p->is_shuffle) out += L",G@" + std::to_wstring(g->shuffle_order);
    return out;
  };
  // Nodes are looked up when a row runs, not when the table is built, since earlier rows rename
  // and move them.
  auto nodes_named = [&](pl_item_t* parent, const names_t& names) {
    std::vector<pl_item_t*> out;
    for (const std::wstring& n : names) out.push_back(find_named(parent, n.c_str()));
    return out;
  };
  struct row_t {
    const char* what;
    std::function<void()> act;
    std::wstring after_do;  // undo gives the state before the row, redo this one again
  };
  const std::wstring start =
      L"A4[a1 a2 a3 a4] B4[b1 b2] D2[x.txt y.txt z.txt] S1[c.txt a.txt b.txt] a2:pin0,play0 F:shuffle0 P:shuffle0";
  ASSERT_EQ(state(), start);
  // The rows build on one another and cannot be reordered: each after_do contains the results of
  // all rows before it, such as the name "first" that a1 gets in the first row.
  const std::vector<row_t> rows = {
      {"rename", [&] { fs->rename_pl_item(find_named(a, L"a1"), L"first"); },
       L"A4[first a2 a3 a4] B4[b1 b2] D2[x.txt y.txt z.txt] S1[c.txt a.txt b.txt] a2:pin0,play0 F:shuffle0 P:shuffle0"},
      {"move the last two of A to the front of B",
       [&] {
         // B changes from mode 4 to the custom order 1 while A, which only loses nodes, keeps 4.
         // Undo therefore has to restore the mode of the target as well as both lists.
         auto moved = nodes_named(a, {L"a3", L"a4"});
         EXPECT_TRUE(fs->move_pl_items(find_named(b, L"b1"), moved.data(), 2));
       },
       L"A4[first a2] B1[a3 a4 b1 b2] D2[x.txt y.txt z.txt] S1[c.txt a.txt b.txt] a2:pin0,play0 F:shuffle0 P:shuffle0"},
      {"delete from an assigned folder",
       [&] {
         // D goes from sorted by name, 2, to custom, 1, along with the loss of y.txt, and undo
         // must bring back both.
         auto deleted = nodes_named(d, {L"y.txt"});
         EXPECT_TRUE(fs->delete_pl_items(deleted.data(), 1));
       },
       L"A4[first a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S1[c.txt a.txt b.txt] a2:pin0,play0 F:shuffle0 P:shuffle0"},
      {"insert", [&] { fs->insert_pl_items(find_named(a, L"a2"), &inserted, 1); },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S1[c.txt a.txt b.txt] a2:pin0,play0 F:shuffle0 P:shuffle0"},
      {"pin",
       [&] {
         auto pinned = nodes_named(a, {L"a2"});
         fs->set_pin_pl_items(pinned.data(), 1, true);
       },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S1[c.txt a.txt b.txt] a2:pin1,play0 F:shuffle0 P:shuffle0"},
      {"play mode",
       [&] {
         auto changed = nodes_named(a, {L"a2"});
         fs->set_play_mode_pl_items(changed.data(), 1, g_t::pl_play_repeat);
       },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S1[c.txt a.txt b.txt] a2:pin1,play2 F:shuffle0 P:shuffle0"},
      {"a custom order sorted by name", [&] { fs->set_sort_mode_pl_items(&s, 1, g_t::pl_sort_name); },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S2[a.txt b.txt c.txt] a2:pin1,play2 F:shuffle0 P:shuffle0"},
      {"shuffle of a node assigned to a file", [&] { fs->set_shuffle_pl_items(&f, 1, true); },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S2[a.txt b.txt c.txt] a2:pin1,play2 F:shuffle0 P:shuffle0"},
      {"shuffle of a folder whose grandchild window 1 plays", [&] { fs->set_shuffle_pl_items(&p, 1, true); },
       L"A4[first n1 a2] B1[a3 a4 b1 b2] D1[x.txt z.txt] S2[a.txt b.txt c.txt] a2:pin1,play2 F:shuffle0 P:shuffle1,G@0"},
  };
  int done = 0;
  std::wstring before = start;
  // Each row ends redone, so the next one starts from its after_do. The dirty mark is taken after
  // the edit, the undo and the redo separately, so that each has to set it by itself.
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    EXPECT_EQ(state(), row.after_do);
    EXPECT_EQ(pos(), done + 1);
    EXPECT_TRUE(dirty.take());
    fs->undo_pl();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(pos(), done);
    EXPECT_TRUE(dirty.take());
    fs->redo_pl();
    EXPECT_EQ(state(), row.after_do);
    EXPECT_EQ(pos(), done + 1);
    EXPECT_TRUE(dirty.take());
    ++done;
    before = row.after_do;
  }
  inserted->release();  // the tree and the insert command hold their own
  // Nine rows leave nine commands: undo and redo move the position and add nothing to the list.
  EXPECT_EQ(commands(), rows.size());
  // Without at least one question to the player, the lock check below would pass without having
  // tested anything.
  EXPECT_GT(asked.load(), 0);
  EXPECT_EQ(asked_with_fs_lock.load(), 0);  // a player's lock never comes inside the file system's
}

TEST_F(pl_commands, a_new_command_cuts_the_undone_ones_and_the_ends_of_the_list_only_refresh_the_panes) {
  g_t::test::view_recorder_t views;
  pl_item_t* a = folder_node(tree.root, L"A", {L"a1"});
  pl_item_t* a1 = find_named(a, L"a1");
  // Compared with the whole call list, this demands exactly one call. It also demands that the
  // call came without the file system's lock, since the recorder would otherwise append "+fs".
  auto pane_only = [&](const std::string& buttons) {
    return std::vector<std::string>{"pl pane " + buttons + " w0"};
  };

  fs->undo_pl();
  EXPECT_EQ(views.calls, pane_only("undo off redo off"));
  // The values alternate, so each call is a real change and adds a command. The pin goes 0, 1, 0,
  // 1, and two undos take it back through 0 to 1.
  for (bool value : {true, false, true}) {
    views.calls.clear();
    fs->set_pin_pl_items(&a1, 1, value);
    EXPECT_EQ(views.calls, pane_only("undo on redo off"));
  }
  fs->undo_pl();
  fs->undo_pl();
  EXPECT_EQ(a1->is_pin, 1);  // the first pin is still done
  EXPECT_EQ(views.calls.back(), "pl pane undo on redo on w0");
  EXPECT_EQ(a1->ref_count.load(), 4u);  // the tree's and three commands'

  views.calls.clear();
  // Issued at position 1 of 3, this drops the two undone pins and then adds itself, which gives
  // two commands and position 2.
  fs->set_play_mode_pl_items(&a1, 1, g_t::pl_play_stop);
  EXPECT_EQ(views.calls, pane_only("undo on redo off"));
  EXPECT_EQ(commands(), 2u);
  EXPECT_EQ(pos(), 2);
  EXPECT_EQ(a1->ref_count.load(), 3u);  // the two cut commands let their node go

  views.calls.clear();
  // Nothing is left to redo here, so the position and the play mode must stay as they are.
  fs->redo_pl();
  EXPECT_EQ(views.calls, pane_only("undo on redo off"));
  EXPECT_EQ(pos(), 2);
  EXPECT_EQ(a1->play_mode, g_t::pl_play_stop);

  // Undoing the structural edits tells every view; the ends of the list tell only the panes.
  fs->rename_pl_item(a1, L"renamed");
  views.calls.clear();
  fs->undo_pl();
  EXPECT_EQ(views.calls.front(), "pl pane undo on redo on w0");
  EXPECT_GT(views.count("pl filelist"), 0u);
}

TEST_F(pl_commands, rename_keeps_its_own_name_and_the_others_come_from_the_language_table) {
  g_t::test::view_recorder_t views;
  ::CreateDirectoryW((box.dir() + L"languages").c_str(), nullptr);
  // The entry for "rename" is there on purpose: only with a translation on offer does the first
  // expectation below show that the command does not look its name up.
  g_t::test::write_file_bytes(box.dir() + L"languages\\test.lang", utf16_file(L"移動=Move;rename=Umbenennen;"));
  g_t::language_t table(box.dir(), L"test.lang");
  // Shows that the table was really loaded; a missing entry returns its key, so a failed load
  // would look like missing translations.
  ASSERT_STREQ(table.get_text(L"移動"), L"Move");
  g_t::view_links_t::inst().text = [&](const wchar_t* key) { return table.get_text(key); };

  pl_item_t* a = folder_node(tree.root, L"A", {L"a1", L"a2"});
  pl_item_t* a1 = find_named(a, L"a1");
  pl_item_t* a2 = find_named(a, L"a2");
  fs->rename_pl_item(a1, L"first");
  ASSERT_TRUE(fs->move_pl_items(a1, &a2, 1));
  fs->set_pin_pl_items(&a1, 1, true);
  lock_t l(fs->cs);
  ASSERT_EQ(fs->undo_list.size(), 3u);
  EXPECT_STREQ(fs->undo_list[0]->name(), L"rename");
  EXPECT_STREQ(fs->undo_list[1]->name(), L"Move");
  EXPECT_STREQ(fs->undo_list[2]->name(), L"ピン");  // no entry: the key itself
}

TEST_F(pl_commands, moves_into_themselves_and_edits_across_parents_are_refused) {
  g_t::test::view_recorder_t views;
  pl_item_t* a = folder_node(tree.root, L"A", {L"a1", L"a2"});
  pl_item_t* b = folder_node(tree.root, L"B", {L"b1"});
  pl_item_t* a1 = find_named(a, L"a1");
  pl_item_t* a2 = find_named(a, L"a2");
  pl_item_t* b1 = find_named(b, L"b1");
  // Gives a1 a descendant, which is the target of the second row.
  pl_item_t* inner = g_t::test::add_folder(a1, L"inner");
  auto tree_text = [&] { return joined(g_t::test::dump_tree(tree.root)); };
  const std::wstring before = tree_text();
  struct row_t {
    const char* what;
    std::function<bool()> edit;
  };
  const std::vector<row_t> rows = {
      {"the target among the moved nodes", [&] { pl_item_t* n[] = {a1, a2}; return fs->move_pl_items(a2, n, 2); }},
      {"the target below a moved node", [&] { return fs->move_pl_items(inner, &a1, 1); }},
      {"the moved nodes of two parents", [&] { pl_item_t* n[] = {a1, b1}; return fs->move_pl_items(a2, n, 2); }},
      {"the deleted nodes of two parents", [&] { pl_item_t* n[] = {b1, a2}; return fs->delete_pl_items(n, 2); }},
      {"a node out of the tree deleted", [&] { pl_item_t* n = tree.root; return fs->delete_pl_items(&n, 1); }},
  };
  // A refused edit leaves neither a command nor a change, so all rows can share one tree and one
  // reference text.
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_FALSE(row.edit());
    EXPECT_EQ(commands(), 0u);
    EXPECT_EQ(tree_text(), before);
  }
}

TEST_F(pl_commands, undo_puts_nodes_back_before_the_placeholder_when_their_next_node_has_gone) {
  g_t::test::view_recorder_t views;
  dirty_probe_t dirty;
  pl_item_t* a = folder_node(tree.root, L"A", {L"a1", L"a2", L"a3", L"a4"});
  pl_item_t* b = folder_node(tree.root, L"B", {L"b1"});
  struct row_t {
    const char* what;
    std::function<void()> edit;
    const wchar_t* gone;  // the next node, dropped behind the command's back
    names_t a_after_undo;
  };
  // Traced through: deleting a1 and a2 leaves a3 a4, dropping a3 leaves a4, and undo appends to
  // give a4 a1 a2. The second row starts there: moving a4 leaves a1 a2, dropping a1 leaves a2, and
  // undo gives a2 a4.
  const std::vector<row_t> rows = {
      {"delete",
       [&] {
         pl_item_t* n[] = {find_named(a, L"a1"), find_named(a, L"a2")};
         EXPECT_TRUE(fs->delete_pl_items(n, 2));
       },
       L"a3", {L"a4", L"a1", L"a2"}},
      {"move",
       [&] {
         pl_item_t* n = find_named(a, L"a4");
         EXPECT_TRUE(fs->move_pl_items(find_named(b, L"b1"), &n, 1));
       },
       L"a1", {L"a2", L"a4"}},
  };
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.edit();
    drop_from_tree(find_named(a, row.gone));
    // Throws away the mark left by the edit, so that the check at the end of the loop is about the
    // undo alone.
    dirty.take();
    const int done = pos();
    fs->undo_pl();
    EXPECT_EQ(child_names(a), row.a_after_undo);
    EXPECT_EQ(pos(), done - 1);
    EXPECT_TRUE(dirty.take());
  }
  EXPECT_EQ(child_names(b), names_t{L"b1"});
}

TEST_F(pl_commands, shuffles_and_their_undo_leave_the_tree_whole_for_a_thread_that_saves_it) {
  g_t::test::view_recorder_t views({{0, g_t::window_in_use}, {1, g_t::window_in_use}});
  pl_item_t* listed = listed_node(tree.root, folder(L"list", {L"1.txt", L"2.txt", L"3.txt", L"sub\\"}));
  ASSERT_NE(listed, nullptr);
  pl_item_t* playing = find_named(listed, L"2.txt");
  ASSERT_NE(playing, nullptr);
  std::atomic<int> asked_with_fs_lock{0};
  g_t::pl_window_links_t::set_playing_node_held(1, [&]() -> pl_item_t* {
    if (g_t::cs_t::is_held()) ++asked_with_fs_lock;
    playing->ref_count.fetch_add(1);
    return playing;
  });

  std::atomic<bool> stop{false};
  std::atomic<int> saved{0}, unreadable{0};
  std::thread saver([&] {
    // A new thread works for no window (16), as the saver does.
    while (!stop) {
      // The blob starts with its version, and the playlist is appended behind it.
      g_t::byte_vector_t blob{g_t::playlist_blob_version};
      fs->serialize_playlist(blob);
      if (!g_t::test::playlist_is_readable(blob)) ++unreadable;
      ++saved;
    }
  });
  // Each round ends with its shuffle undone, and the next round's command cuts it off, so the list
  // does not grow. Only EXPECT may be used while the thread runs: an ASSERT would return early and
  // destroy a joinable std::thread, which ends the process.
  for (int i = 0; i < 20; ++i) {
    fs->set_shuffle_pl_items(&listed, 1, true);
    EXPECT_EQ(listed->is_shuffle, 1);
    EXPECT_EQ(playing->shuffle_order, 0);
    fs->undo_pl();
    fs->redo_pl();
    EXPECT_EQ(playing->shuffle_order, 0);
    fs->undo_pl();
    EXPECT_EQ(listed->is_shuffle, 0);
  }
  stop = true;
  // The thread uses the tree and locals of this test, so it has to end before the results are read
  // and the test returns.
  saver.join();
  EXPECT_GT(saved.load(), 0);
  EXPECT_EQ(unreadable.load(), 0);
  EXPECT_EQ(asked_with_fs_lock.load(), 0);
  EXPECT_EQ(child_names(listed).size(), 4u);
}

}  // namespace
