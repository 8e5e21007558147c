// The playlist tree: placeholders, each window's view of the children, unique names, shuffle, sort
// modes, save marks and pruning, the current child, open marks, the pane's rows, lookups and copies.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "tests/filesys/filesys_test_support.h"

namespace {

using g_t::pl_item_t;
using g_t::test::add_entry;
using g_t::test::add_folder;
using g_t::test::window_scope_t;

// An entry's kind comes from these attribute bits. It matters to the save rules: a folder left at
// play mode 3 is dropped from the file, while a plain file is dropped with the mode it was created
// with.
constexpr uint32_t folder = SFGAO_FOLDER | SFGAO_FILESYSTEM;
constexpr uint32_t file = SFGAO_FILESYSTEM | SFGAO_STREAM;

// A root of its own for each case, released at the end.
struct tree_t {
  // The tests release only nodes that hang in no tree and references they took themselves; the
  // rest is left to the release of the root.
  pl_item_t* root = g_t::test::new_pl_root();
  ~tree_t() { root->release(); }
};

// Names come out in child order with the placeholder left out, so an expected list holds real
// children only and also checks their order.
std::vector<std::wstring> unique_names(const pl_item_t* node) {
  std::vector<std::wstring> out;
  for (pl_item_t* child : *node)
    if (!child->is_placeholder) out.push_back(child->unique_name.c_str());
  return out;
}

// A failed ASSERT leaves only the function of its case, so the tree is still released and the
// following cases still run.
TEST(playlist_tree, cases) {
  struct {
    const char* what;
    std::function<void(pl_item_t* root)> run;
  } cases[] = {
      {"a fresh node holds only its placeholder",
       [](pl_item_t*) {
         auto* node = new pl_item_t();
         ASSERT_EQ(node->children_size(), 1);
         EXPECT_TRUE(node->children_back()->is_placeholder);
         EXPECT_EQ(node->children_back()->parent, node);
         EXPECT_EQ(node->children_back()->children_size(), 0);  // placeholders have none of their own
         node->release();
       }},
      {"three children come before the placeholder",
       [](pl_item_t* root) {
         // Children keep the order they were added in, and the placeholder moves along at the end:
         // with three folders it sits at index 3.
         pl_item_t* a = add_folder(root, L"1");
         pl_item_t* b = add_folder(root, L"2");
         pl_item_t* c = add_folder(root, L"3");
         EXPECT_EQ(root->get_children(), (std::vector<pl_item_t*>{a, b, c, root->children_back()}));
         EXPECT_TRUE(root->children_at(3)->is_placeholder);
         EXPECT_EQ(c->parent, root);
       }},
      {"window 2 sees its temporary node first, windows 5 and 16 do not",
       [](pl_item_t* root) {
         pl_item_t* a = add_folder(root, L"a");
         pl_item_t* b = add_folder(root, L"b");
         auto* temp = new pl_item_t();
         temp->name.assign(L"<Temporary>");
         temp->is_temp = 1;
         // The temporary node is not added as a child but hung into a slot of the root, so its
         // parent has to be set by hand.
         temp->parent = root;
         root->temp[2] = temp;
         {
           // The child functions take no window argument; the scope decides whose view they give.
           // Window 2 counts temp, a, b and the placeholder, which makes 4 and moves b from index
           // 1 to 2.
           window_scope_t w(2);
           EXPECT_EQ(root->children_size(), 4);
           EXPECT_EQ(root->children_at(0), temp);
           EXPECT_EQ(root->children_at(1), a);
           EXPECT_EQ(root->index_of(b), 2);
           EXPECT_TRUE(temp->is_window_child());
           // Belonging to a window is inherited: a folder added below the temporary node counts as
           // a window child too, while its sibling a does not.
           pl_item_t* inside = add_folder(temp, L"inside");
           EXPECT_TRUE(inside->is_window_child());
           EXPECT_FALSE(a->is_window_child());
         }
         // Slot 2 is invisible to other windows: a, b and the placeholder make 3, and asking for
         // the temporary node's index gives -1 although its parent is this root.
         for (int wid : {5, 16}) {
           window_scope_t w(wid);
           EXPECT_EQ(root->children_size(), 3) << wid;
           EXPECT_EQ(root->children_at(0), a) << wid;
           EXPECT_EQ(root->index_of(temp), -1) << wid;
         }
       }},
      {"siblings named a, A and a become a, A<2> and a<3>",
       [](pl_item_t* root) {
         pl_item_t* v = add_folder(root, L"v");
         // Names are compared without case but keep their spelling: "A" clashes with "a" and
         // becomes A<2>, and the next "a" finds both taken and becomes a<3>.
         for (const wchar_t* name : {L"a", L"A", L"a"}) {
           pl_item_t* n = add_folder(v, name);
           g_t::filesys_t::update_pl_item_unique_path_name(n);
         }
         EXPECT_EQ(unique_names(v), (std::vector<std::wstring>{L"a", L"A<2>", L"a<3>"}));
         // A target's display name is the base of an assigned node.
         pl_item_t* e = add_entry(v, L"C:\\x\\A", file);
         e->name.assign(L"something else");
         g_t::filesys_t::update_pl_item_unique_path_name(e);
         EXPECT_STREQ(e->unique_name.c_str(), L"A<4>");
       }},
      {"five children shuffled with the third current: it comes first, every place once",
       [](pl_item_t* root) {
         pl_item_t* v = add_folder(root, L"v");
         for (const wchar_t* name : {L"1", L"2", L"3", L"4", L"5"}) add_folder(v, name);
         pl_item_t* third = v->children_at(2);
         // The order is random, so a single round could put the third child first by luck, a
         // chance of one in five; twenty rounds make that negligible.
         for (int round = 0; round < 20; ++round) {
           v->do_shuffle(third);
           std::multiset<int> orders;
           for (int i = 0; i < 5; ++i) orders.insert(v->children_at(i)->shuffle_order);
           // The five places must be exactly 0 to 4, so a repeated place with a gap, such as 0, 1,
           // 1, 3, 4, fails.
           EXPECT_EQ(orders, (std::multiset<int>{0, 1, 2, 3, 4}));
           EXPECT_EQ(third->shuffle_order, 0);
           EXPECT_EQ(v->children_back()->shuffle_order, -1);  // the placeholder takes no place
         }
       }},
      {"sort mode 4 follows assigned parents and gives 2 below a virtual folder",
       [](pl_item_t* root) {
         pl_item_t* v = add_folder(root, L"v");
         pl_item_t* under_virtual = add_entry(v, L"C:\\f", folder);
         // Nothing was set on this entry, so it still has the inheriting mode 4. Its parent is a
         // virtual folder, which ends the search with 2.
         EXPECT_EQ(under_virtual->get_sort_mode(), 2u);
         under_virtual->sort_mode = 3;
         pl_item_t* inner = add_entry(under_virtual, L"C:\\f\\g", folder);
         pl_item_t* deeper = add_entry(inner, L"C:\\f\\g\\h", file);
         // Neither deeper nor inner has a mode of its own, so the search climbs two levels and
         // stops at the 3 set on C:\f.
         EXPECT_EQ(deeper->get_sort_mode(), 3u);  // through an assigned parent of mode 4
         // A mode set on the node itself wins over whatever its parents say.
         deeper->sort_mode = 1;
         EXPECT_EQ(deeper->get_sort_mode(), 1u);
         pl_item_t* top = add_folder(root, L"top");
         EXPECT_EQ(top->get_sort_mode(), 2u);
       }},
      {"entries an assigned folder lists again are saved only for what the user set on them",
       [](pl_item_t* root) {
         pl_item_t* v = add_folder(root, L"v");
         pl_item_t* f = add_entry(v, L"C:\\f", folder);
         // Each row changes at most one setting on a fresh entry, so the expected mark can be
         // traced to that setting alone.
         struct {
           const wchar_t* name;
           uint32_t attributes;
           std::function<void(pl_item_t*)> set;
           bool saved;
         } entries[] = {
             {L"folder, skipped", folder, [](pl_item_t* n) { n->play_mode = 3; }, false},
             {L"folder, repeated", folder, [](pl_item_t* n) { n->play_mode = 2; }, true},
             {L"folder, played", folder, [](pl_item_t* n) { n->play_mode = 0; }, true},
             {L"link, skipped", SFGAO_LINK, [](pl_item_t* n) { n->play_mode = 3; }, false},
             {L"file, played", file, [](pl_item_t*) {}, false},
             {L"file, pinned", file, [](pl_item_t* n) { n->is_pin = 1; }, true},
             {L"file, with a current child", file, [](pl_item_t* n) { n->current_name.assign(L"x"); }, true},
             {L"file, sorted by name", file, [](pl_item_t* n) { n->sort_mode = 2; }, true},
             {L"file, shuffled", file, [](pl_item_t* n) { n->is_shuffle = 1; }, true},
         };
         // The paths lie directly below C:\f, the target of their parent, which makes them entries
         // the folder would list again by itself.
         for (auto& e : entries) e.set(add_entry(f, (std::wstring(L"C:\\f\\") + e.name).c_str(), e.attributes));
         pl_item_t* holder = add_entry(f, L"C:\\f\\holder", folder);
         // Mode 3 alone would leave this folder unsaved, as in the first row of the table; only
         // the entry below it, with play mode 2, gets it saved.
         holder->play_mode = 3;
         add_entry(holder, L"C:\\f\\holder\\kept", file)->play_mode = 2;
         pl_item_t* custom = add_entry(v, L"C:\\custom", folder);
         // With sort mode 1 on the parent, a file is saved though nothing was set on it. The
         // shuffled folder below shows the same for is_shuffle.
         custom->sort_mode = 1;
         add_entry(custom, L"C:\\custom\\placed", file);
         pl_item_t* shuffled = add_entry(v, L"C:\\shuffled", folder);
         shuffled->is_shuffle = 1;
         add_entry(shuffled, L"C:\\shuffled\\placed", file);

         window_scope_t w(16);
         // The old marks are cleared before the new ones are worked out. Serializing, pruning and
         // cloning all go by these marks, so they have to be current before any of the three.
         root->reset_is_save();
         root->check_is_save();
         for (auto& e : entries) EXPECT_EQ(f->find_child(e.name)->is_save, e.saved ? 1 : 0) << e.name;
         EXPECT_TRUE(holder->is_save);  // for its saved entry
         EXPECT_TRUE(f->is_save && v->is_save && root->is_save);
         EXPECT_TRUE(custom->children_at(0)->is_save);
         EXPECT_TRUE(shuffled->children_at(0)->is_save);

         // What is saved is what the file holds.
         g_t::byte_vector_t bytes{3};
         // The root is written after a leading byte 3 that the test puts in itself; read_playlist
         // is given the whole buffer, that byte included.
         root->serialize(bytes);
         pl_item_t* read = g_t::filesys_t::read_playlist(bytes.data(), bytes.size());
         ASSERT_NE(read, nullptr);
         std::vector<std::wstring> saved_names;
         for (auto& e : entries)
           if (e.saved) saved_names.push_back(e.name);
         // The holder was added to f after the table's entries, so it comes last among the saved
         // names.
         saved_names.push_back(L"holder");
         EXPECT_EQ(unique_names(read->find_path(L"<Playlist>\\v\\f")), saved_names);
         read->release();

         // Pruning drops the unsaved entries nobody else holds.
         pl_item_t* held = f->find_child(L"file, played");
         // The extra reference stands for another user of the node. Unsaved entries with no such
         // reference, like "folder, skipped", are dropped, while this one must stay in the tree.
         held->ref_count.fetch_add(1);
         EXPECT_FALSE(root->prune());
         // Two saved folders come before this file in the table, hence index 2: the kept entry
         // stays at its old place.
         saved_names.insert(saved_names.begin() + 2, L"file, played");
         EXPECT_EQ(unique_names(f), saved_names);
         EXPECT_EQ(held->parent, f);
         // This gives back only the reference taken above; the tree still has its own.
         held->release();
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so nodes, marks and temporary slots of one case cannot reach the
    // next.
    tree_t tree;
    c.run(tree.root);
  }
}

// The count is in bytes and includes the terminator: "abc" is four UTF-16 units, so 8. An empty
// name is written as the bare count 0, without a terminator.
TEST(playlist_tree, an_empty_current_name_is_a_count_of_0_and_three_characters_a_count_of_8) {
  auto* node = new pl_item_t();
  struct {
    const wchar_t* current;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {L"", {0, 0, 0, 0, 0x2A, 0, 0, 0}},
      {L"abc", {8, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0, 0, 0, 0x2A, 0, 0, 0}},
  };
  for (auto& c : cases) {
    node->current_name.assign(c.current);
    node->current_pos = 0x2A;
    g_t::byte_vector_t out;
    node->serialize(out);
    // name, unique name, assign flag, play and sort modes, shuffle, order, pin, stale, root; then the
    // current name and position; then the child count.
    size_t at = 4 + 2 + 4 + 2 + 1 + 4 + 4 + 1 + 4 + 1 + 1 + 1;
    // The fields before the current name add up to 29 bytes, where the empty name and unique name
    // each take a 4-byte count and a 2-byte terminator. The totals are 29 + 8 + 4 = 41 and 29 + 16
    // + 4 = 49. The size is asserted first because the next line builds iterators from these
    // offsets.
    ASSERT_EQ(out.size(), at + c.bytes.size() + 4) << c.current;
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + at, out.end() - 4), c.bytes) << c.current;
  }
  node->release();
}

TEST(playlist_tree, the_current_child_is_marked_up_to_the_root_but_a_temporary_node_is_never_saved_as_current) {
  tree_t tree;
  pl_item_t* v = add_folder(tree.root, L"v");
  pl_item_t* e = add_entry(v, L"C:\\e.mp3", file);
  auto* temp = new pl_item_t();
  temp->name.assign(L"<Temporary>");
  temp->unique_name.assign(L"<Temporary>");
  temp->parent = tree.root;
  tree.root->temp[3] = temp;
  pl_item_t* in_temp = add_entry(temp, L"C:\\t.mp3", file);

  // The mark is kept in the parents, not in the entry: v takes the entry's name and position, and
  // the root takes v's name.
  e->set_current(1234);
  EXPECT_STREQ(v->current_name.c_str(), L"e.mp3");
  EXPECT_EQ(v->current_pos, 1234u);
  EXPECT_STREQ(tree.root->current_name.c_str(), L"v");
  EXPECT_STREQ(tree.root->saved_current_name.c_str(), L"v");
  {
    window_scope_t w(3);
    // The same climb passes through the temporary node, so the root's live name changes, but its
    // saved name is left at v.
    in_temp->set_current(99);
  }
  EXPECT_STREQ(temp->current_name.c_str(), L"t.mp3");
  EXPECT_STREQ(tree.root->current_name.c_str(), L"<Temporary>");
  EXPECT_STREQ(tree.root->saved_current_name.c_str(), L"v");  // what the file keeps
  // Clearing climbs to the root as well, and empties its name even though that last pointed at the
  // temporary node.
  e->clear_current();
  EXPECT_STREQ(v->current_name.c_str(), L"");
  EXPECT_STREQ(tree.root->current_name.c_str(), L"");
}

TEST(playlist_tree, open_marks_count_the_windows_that_opened_a_node) {
  tree_t tree;
  pl_item_t* v = add_folder(tree.root, L"v");
  pl_item_t* w = add_folder(v, L"w");
  pl_item_t* x = add_folder(w, L"x");
  for (int wid : {0, 1}) {
    window_scope_t scope(wid);
    // Opening a node opens its parents too, so one call on x counts for the root, v, w and x; two
    // windows give 2 on each.
    x->mark_open();
    x->mark_open();  // a second mark in the same window counts nothing
  }
  for (pl_item_t* n : {tree.root, v, w, x}) EXPECT_EQ(n->open_count.load(), 2u);
  {
    window_scope_t scope(1);
    // Closing works downwards: v, w and x lose window 1's mark, while the root above stays open in
    // both windows.
    v->mark_closed();
  }
  EXPECT_EQ(tree.root->open_count.load(), 2u);
  for (pl_item_t* n : {v, w, x}) EXPECT_EQ(n->open_count.load(), 1u);
  EXPECT_EQ(x->is_open[0], 1);
  // Detaching window 0 takes its marks off the whole tree. Only the root keeps a count, 1, from
  // window 1, which never closed it.
  tree.root->detach_window_state(0);
  for (pl_item_t* n : {tree.root, v, w, x}) EXPECT_EQ(n->open_count.load(), n == tree.root ? 1u : 0u);
}

TEST(playlist_tree, rows_show_open_nodes_and_marked_entries_of_closed_ones) {
  tree_t tree;
  pl_item_t* v = add_folder(tree.root, L"v");
  pl_item_t* closed = add_folder(v, L"closed");
  add_entry(closed, L"C:\\hidden.mp3", file);
  pl_item_t* playing = add_entry(closed, L"C:\\playing.mp3", file);
  pl_item_t* inner = add_folder(closed, L"inner");
  pl_item_t* hit = add_entry(inner, L"C:\\hit.mp3", file);
  window_scope_t scope(4);
  // The tree asks these callbacks for the marked nodes of window 4, so the scope and both links
  // must use the same number.
  g_t::pl_window_links_t::set_playing_node(4, [playing] { return playing; });
  g_t::pl_window_links_t::set_search_hit(4, [hit] { return hit; });
  v->mark_open();  // the root and v are open; closed and inner are not
  std::vector<pl_item_t*> rows;
  tree.root->collect_rows(rows, 0);
  // The links outlive the tree and their callbacks point to its nodes, so they are taken back
  // before the tree goes.
  g_t::pl_window_links_t::set_playing_node(4, nullptr);
  g_t::pl_window_links_t::set_search_hit(4, nullptr);

  std::vector<std::pair<std::wstring, int>> shown;
  for (pl_item_t* row : rows) {
    // The name is copied and the depth read before the release, since each collected row carries a
    // reference that the caller has to drop.
    shown.emplace_back(row->is_placeholder ? L"(end)" : row->name.c_str(), row->view[4].depth);
    row->release();
  }
  // Below a closed node only marked entries show, and the nodes that hold them directly; the open
  // nodes show their placeholder as the row after their children.
  std::vector<std::pair<std::wstring, int>> expected = {
      {L"<Playlist>", 0}, {L"v", 1},       {L"closed", 2}, {L"playing.mp3", 3},
      {L"inner", 3},      {L"hit.mp3", 4}, {L"(end)", 2},  {L"(end)", 1},
  };
  // hidden.mp3 is missing because it is neither playing nor the search hit. The two end rows
  // belong to v, at depth 2, and to the root, at depth 1; closed and inner have none.
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(playing->ref_count.load(), 1u);  // each row's reference was dropped again
}

TEST(playlist_tree, paths_name_nodes_by_their_unique_names) {
  tree_t tree;
  pl_item_t* v = add_folder(tree.root, L"Music");
  pl_item_t* e = add_entry(v, L"C:\\a.mp3", file);
  EXPECT_EQ(e->get_fullpath(), L"<Playlist>\\Music\\a.mp3");
  // Every part of the path is matched without regard to case, the root's name included.
  EXPECT_EQ(tree.root->find_path(L"<playlist>\\music\\A.MP3"), e);
  EXPECT_EQ(tree.root->find_path(L"<Playlist>"), tree.root);
  EXPECT_EQ(tree.root->find_path(L""), tree.root);
  EXPECT_EQ(tree.root->find_path(L"<Playlist>\\Music\\b.mp3"), nullptr);
  // A path has to begin with the root's name; only the empty path may leave it out and then means
  // the root.
  EXPECT_EQ(tree.root->find_path(L"Music"), nullptr);
  EXPECT_EQ(v->find_child(L"A.mp3"), e);
  EXPECT_TRUE(e->is_in_tree());
  auto* loose = new pl_item_t();
  EXPECT_FALSE(loose->is_in_tree());
  // A node outside the tree still gives the root's path, so a path does not tell whether a node
  // belongs to the tree; is_in_tree does.
  EXPECT_EQ(loose->get_fullpath(), L"<Playlist>");
  loose->release();
}

TEST(playlist_tree, a_clone_copies_the_saved_part_of_a_subtree) {
  tree_t tree;
  pl_item_t* v = add_folder(tree.root, L"v");
  pl_item_t* f = add_entry(v, L"C:\\f", folder);
  add_entry(f, L"C:\\f\\plain.mp3", file);
  add_entry(f, L"C:\\f\\pinned.mp3", file)->is_pin = 1;
  window_scope_t scope(16);
  // clone goes by the save marks, so they are worked out first. The pin gets pinned.mp3 saved and
  // thereby copied, while plain.mp3 has nothing set on it.
  tree.root->reset_is_save();
  tree.root->check_is_save();
  pl_item_t* copy = v->clone();
  // The copy hangs in no tree and has a single reference, the caller's, which is why it is
  // released at the end.
  EXPECT_EQ(copy->parent, nullptr);
  EXPECT_EQ(copy->ref_count.load(), 1u);
  std::vector<std::wstring> expected = g_t::test::dump_tree(v);
  // The expected dump is that of the original without the line of the unsaved entry, so everything
  // else in the copy must match it.
  expected.erase(std::remove_if(expected.begin(), expected.end(),
                                [](const std::wstring& l) { return l.find(L"plain.mp3") != std::wstring::npos; }),
                 expected.end());
  EXPECT_EQ(g_t::test::dump_tree(copy), expected);
  copy->release();
}

TEST(playlist_tree, the_random_device_is_not_a_fixed_sequence) {
  // Some runtimes feed it from a fixed-seed generator; then every start would shuffle alike.
  std::random_device a, b;
  std::vector<unsigned> from_a, from_b;
  // Two devices running the same fixed sequence would agree on all four draws; for independent
  // ones that is practically impossible, so equal lists mean a fixed seed.
  for (int i = 0; i < 4; ++i) {
    from_a.push_back(a());
    from_b.push_back(b());
  }
  EXPECT_NE(from_a, from_b);
}

}  // namespace
