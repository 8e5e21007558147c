// The playlist view's drop target with data objects made here: the effect of every row quarter for
// dragged entries and for outside data, and drops that link files, copy entries, move nothing when
// refused or when the right-button menu is dismissed.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_drop.h"
#include "panes/playlist/playlist_seams.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/sandbox.h"
#include "tests/ui/dnd_support.h"

namespace g_t::test {
namespace {

// The tree, open in window 0:
//   0 root, 1 A, 2 sub (closed, holds s1), 3 a1, 4 (A's end), 5 B, 6 b1, 7 (B's end), 8 F (a bound
//   folder), 9 (root's end).
class playlist_drop_test : public playlist_test_t {
 protected:
  // The rows are numbered by the final rebuild, so the folders have to be opened before it. sub
  // stays closed, which is why s1 has no row and the numbers in the tests skip it.
  void SetUp() override {
    playlist_test_t::SetUp();
    A = folder(root, L"A");
    sub = folder(A, L"sub");
    entry(sub, L"s1.mp3");
    a1 = entry(A, L"a1.mp3");
    B = folder(root, L"B");
    b1 = entry(B, L"b1.mp3");
    F = entry(root, L"F", true);
    open_in(0, A);
    open_in(0, B);
    {
      // The tree is touched under the file system's lock, which is released again before the
      // rebuild.
      lock_t l(filesys_t::inst()->cs);
      root->check_is_save();  // as the program's clean-up marks what the user made
    }
    rebuild(0);
    // Borrowed from the view, so it must not be used after the base class has torn the panes down.
    target = view(0)->drop_target;
    H = view(0)->get_item_height();
  }
  void TearDown() override {
    // Dropped first, while the nodes the data object refers to and the target itself still exist.
    target->own.reset();
    // A test may have installed a function that refers to its own local variables, so it must not
    // outlive that test.
    playlist_seams_t::inst().track_drop_menu = saved_menu;
    playlist_test_t::TearDown();
  }
  // The program's own data object carrying nodes dragged from window 0.
  void drag_nodes(std::vector<pl_item_t*> nodes) {
    // attach takes over the reference made by new, so there is no Release here; the tests that
    // keep their own data object release it themselves.
    auto* data = new data_object_base_t();
    data->is_pl_items = true;
    data->wid = 0;
    for (pl_item_t* n : nodes) {
      // Each listed node is held by a reference of its own for as long as the data object carries
      // it.
      n->ref_count.fetch_add(1);
      data->pl_items.push_back(n);
    }
    target->own.attach(data);
  }
  // The client height of quarter `q` (0 top .. 3 bottom) of row `row`.
  int y_of(int row, int q) const { return row * H + q * H / 4 + H / 8; }
  // Drag calls get screen coordinates, while hit_effect takes a client height. y_of gives the
  // middle of a quarter: with H at 16, row 2 and quarter 1 give 32 + 4 + 2 = 38.
  POINTL screen(int y) const {
    POINT p = {40, y};
    ::ClientToScreen(view(0)->hwnd(), &p);
    return {p.x, p.y};
  }
  playlist_view_t* view(int wid) const { return panes[static_cast<size_t>(wid)]->view.get(); }
  // Lists the children in stored order, without the placeholder that ends a list. It takes the
  // lock itself.
  std::vector<std::wstring> names_in(pl_item_t* parent) {
    wid_scope_t scope(0);
    lock_t l(filesys_t::inst()->cs);
    std::vector<std::wstring> out;
    for (pl_item_t* c : parent->get_children())
      if (!c->is_placeholder) out.push_back(c->name.c_str());
    return out;
  }

  pl_item_t *A = nullptr, *sub = nullptr, *a1 = nullptr, *B = nullptr, *b1 = nullptr, *F = nullptr;
  playlist_view_t::drop_target_t* target = nullptr;
  int H = 0;
  // Read while the fixture is constructed, before a test body can replace the function.
  std::function<UINT(HMENU, HWND)> saved_menu = playlist_seams_t::inst().track_drop_menu;
};

TEST_F(playlist_drop_test, row_quarters_choose_between_dropping_into_a_row_and_between_rows) {
  struct {
    const char* what;
    std::vector<pl_item_t*> dragged;  // empty: outside data
    int row, quarter;
    DWORD effect;
    int into, insert;
  } cases[] = {
      {"a folder onto itself", {A}, 1, 2, 0, -1, -1},
      {"a folder into its descendant", {A}, 2, 1, 0, -1, -1},
      {"an entry into its parent: only the line before the parent", {b1}, 5, 1, 9, -1, 5},
      {"an entry just before itself", {b1}, 6, 0, 0, -1, -1},
      {"an entry just after itself", {b1}, 7, 0, 0, -1, -1},
      {"an entry into another folder's middle half", {b1}, 1, 1, 9, 1, -1},
      {"an entry at a folder's top quarter", {b1}, 2, 0, 9, -1, 2},
      {"an entry at a folder's bottom quarter", {b1}, 2, 3, 9, -1, 3},
      {"outside data into a folder", {}, 1, 2, 4, 1, -1},
      {"outside data over a bound folder", {}, 8, 2, 4, -1, 9},
      {"outside data over a placeholder", {}, 4, 1, 4, -1, 4},
      {"outside data over the root", {}, 0, 1, 0, -1, -1},
  };
  for (const auto& c : cases) {
    // Cleared for each case: an empty own is what marks the data as coming from outside.
    target->own.reset();
    if (!c.dragged.empty()) drag_nodes(c.dragged);
    wid_scope_t scope(0);
    EXPECT_EQ(target->hit_effect(y_of(c.row, c.quarter)), c.effect) << c.what;
    EXPECT_EQ(view(0)->drop_into_row, c.into) << c.what;
    EXPECT_EQ(view(0)->drop_insert_row, c.insert) << c.what;
  }
  // A plain drag moves, Ctrl copies, outside data links.
  using target_t = playlist_view_t::drop_target_t;
  // The first mask is what the row allows, the second what the source offers. 9 and 13 share 1 and
  // 8, and without a key the move wins; 9 and 4 share nothing, giving 0.
  EXPECT_EQ(target_t::get_effect(9, 1 | 4 | 8), 8u);
  EXPECT_EQ(target_t::get_effect(4, 1 | 2 | 4), 4u);
  EXPECT_EQ(target_t::get_effect(9, 4), 0u);
  // Ctrl counts as held until the end of the test, so the cases without a key must come before it.
  // When copy isn't allowed, as with 8 alone, Ctrl doesn't turn the move into a refusal.
  modifier_keys_t ctrl(false, true, false);
  EXPECT_EQ(target_t::get_effect(9, 1 | 4 | 8), 1u);
  EXPECT_EQ(target_t::get_effect(8, 1 | 4 | 8), 8u);
}

// With 42 entries in B and ten rows to a page, scrolling to row 8 pushes the root and B off the
// top, and they stick there. Slot 0 then covers row 8, which must not become the drop target.
TEST_F(playlist_drop_test, a_sticky_slot_takes_no_drop_into_the_row_hidden_beneath_it) {
  for (int i = 0; i < 40; ++i) entry(B, (L"more " + std::to_wstring(i) + L".mp3").c_str());
  pl_item_t* playing_song = entry(B, L"last.mp3");
  playing[0] = playing_song;
  size_pane(0, 300, 10 * H);
  // The first rebuild gives the scrollbar its new range, so that position 8 can be set; the second
  // works out the sticky rows for that position.
  rebuild(0);
  pane(0)->v_scrollbar->set_pos(8);
  rebuild(0);
  playlist_view_t* v = view(0);
  ASSERT_GT(v->first_normal_slot, 0) << "the root and B stick on top";
  wid_scope_t scope(0);
  EXPECT_EQ(target->hit_effect(y_of(0, 2)), 0u) << "slot 0 shows the root, not row " << v->v_pos();
  EXPECT_EQ(v->drop_into_row, -1);
}

// The entries are appended in the order of the file list: three comes after two, though the
// alphabet has it first. Sorting by name is only recorded as each entry's sort_mode.
TEST_F(playlist_drop_test, three_dropped_files_become_three_entries_sorted_by_name) {
  sandbox_t box("playlist_drop");
  std::vector<std::wstring> files;
  for (const wchar_t* name : {L"one.mp3", L"two.mp3", L"three.mp3"}) {
    files.push_back(box.dir() + name);
    HANDLE f = ::CreateFileW(files.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(f);
  }
  auto* data = new foreign_data_object_t();
  data->set_files(files);
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  // Quarter 2 of row 1 is in A's middle half, so the files go into A. The source offers copy and
  // link, and the target answers with link.
  ASSERT_EQ(target->DragEnter(data, MK_LBUTTON, screen(y_of(1, 2)), &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_TRUE(view(0)->is_drop_hover);
  // The effect is both input and output. DragEnter has overwritten it, so the offer is set again
  // before Drop.
  effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  ASSERT_EQ(target->Drop(data, 0, screen(y_of(1, 2)), &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
  EXPECT_EQ(names_in(A), (std::vector<std::wstring>{L"sub", L"a1.mp3", L"one.mp3", L"two.mp3", L"three.mp3"}));
  {
    wid_scope_t scope(0);
    lock_t l(filesys_t::inst()->cs);
    // Children 0 and 1 are sub and a1, so the new entries are 2 to 4.
    for (int i = 2; i < 5; ++i) {
      pl_item_t* n = A->get_children()[static_cast<size_t>(i)];
      EXPECT_EQ(n->is_path_assign, 1);
      EXPECT_EQ(n->sort_mode, pl_sort_name);
      EXPECT_EQ(std::wstring(n->path.disp_name.c_str()), n->name.c_str());
    }
  }
  EXPECT_FALSE(view(0)->is_drop_hover);
  EXPECT_EQ(view(0)->drop_into_row, -1);
  data->Release();
}

// Both drops use one data object with sub and a1. Into B only a1 goes, and it lands at the end, so
// b1 is still row 6 for the second drop. That one inserts both before b1, and B ends up with two
// entries named a1.mp3, since equal names are allowed.
TEST_F(playlist_drop_test, copying_into_a_folder_skips_virtual_folders_and_between_rows_copies_subtrees) {
  modifier_keys_t ctrl(false, true, false);
  auto* data = new data_object_base_t();
  data->is_pl_items = true;
  data->wid = 0;
  for (pl_item_t* n : {sub, a1}) {
    n->ref_count.fetch_add(1);
    data->pl_items.push_back(n);
  }
  DWORD effect = 1 | 4 | 8;
  target->DragEnter(data, MK_LBUTTON, screen(y_of(5, 2)), &effect);
  EXPECT_EQ(effect, 1u);
  effect = 1 | 4 | 8;
  target->Drop(data, 0, screen(y_of(5, 2)), &effect);
  EXPECT_EQ(effect, 1u);
  EXPECT_EQ(names_in(B), (std::vector<std::wstring>{L"b1.mp3", L"a1.mp3"})) << "only the entry went in";
  // Between rows: at the top quarter of b1 (row 6) both go, the folder with its child.
  effect = 1 | 4 | 8;
  target->DragEnter(data, MK_LBUTTON, screen(y_of(6, 0)), &effect);
  target->Drop(data, 0, screen(y_of(6, 0)), &effect);
  EXPECT_EQ(effect, 1u);
  EXPECT_EQ(names_in(root), (std::vector<std::wstring>{L"A", L"B", L"F"}));
  EXPECT_EQ(names_in(B), (std::vector<std::wstring>{L"sub", L"a1.mp3", L"b1.mp3", L"a1.mp3"}));
  {
    wid_scope_t scope(0);
    lock_t l(filesys_t::inst()->cs);
    pl_item_t* copy = B->get_children()[0];
    // The folder must be a new node with its own child, not the dragged node linked in a second
    // place.
    EXPECT_NE(copy, sub);
    // names_in takes the lock already held here, so this relies on a lock that the same thread can
    // enter twice.
    EXPECT_EQ(names_in(copy), std::vector<std::wstring>{L"s1.mp3"});
  }
  EXPECT_EQ(names_in(A), (std::vector<std::wstring>{L"sub", L"a1.mp3"})) << "copies leave the originals";
  data->Release();
}

// Every Drop, even a refused one, must end the drag: the hover flag and both rows are reset and
// own lets go of the data object.
TEST_F(playlist_drop_test, a_refused_or_dismissed_drop_reports_nothing_and_clears_the_drop_state) {
  auto* data = new data_object_base_t();
  data->is_pl_items = true;
  data->wid = 0;
  A->ref_count.fetch_add(1);
  data->pl_items.push_back(A);
  // Onto itself: refused.
  DWORD effect = 1 | 4 | 8;
  target->DragEnter(data, MK_LBUTTON, screen(y_of(1, 2)), &effect);
  EXPECT_EQ(effect, 0u);
  effect = 1 | 4 | 8;
  target->Drop(data, 0, screen(y_of(1, 2)), &effect);
  EXPECT_EQ(effect, 0u);
  EXPECT_FALSE(view(0)->is_drop_hover);
  EXPECT_EQ(view(0)->drop_into_row, -1);
  EXPECT_EQ(view(0)->drop_insert_row, -1);
  EXPECT_EQ(target->own.get(), nullptr);
  // With the right button into B: the menu offers copy and move; dismissed, nothing moves.
  std::vector<std::wstring> offered;
  UINT choice = 0;
  // choice is captured by reference, so the loop below changes the answer without installing the
  // function again. The offered ids are the effects themselves.
  playlist_seams_t::inst().track_drop_menu = [&](HMENU menu, HWND) {
    offered.clear();
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) offered.push_back(std::to_wstring(::GetMenuItemID(menu, i)));
    return choice;
  };
  // Dismissing comes first because it leaves the tree as it was, so row 5 is still B when the
  // second round moves A.
  for (UINT c : {0u, 8u}) {
    choice = c;
    effect = 1 | 4 | 8;
    target->DragEnter(data, MK_RBUTTON, screen(y_of(5, 2)), &effect);
    target->DragOver(MK_RBUTTON, screen(y_of(5, 2)), &effect);
    effect = 1 | 4 | 8;
    // The button is already up, so the key state is 0; the target has to remember the right button
    // from DragEnter and DragOver to know that it must show the menu.
    target->Drop(data, 0, screen(y_of(5, 2)), &effect);
    // Link is offered by the source but not allowed by the row, so it is missing from the menu.
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"1", L"8"}));
    EXPECT_EQ(effect, c);
  }
  EXPECT_EQ(names_in(B), (std::vector<std::wstring>{L"b1.mp3", L"A"})) << "dismissed once, moved once";
  EXPECT_EQ(names_in(root), (std::vector<std::wstring>{L"B", L"F"}));
  data->Release();
}

}  // namespace
}  // namespace g_t::test
