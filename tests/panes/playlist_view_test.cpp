// The playlist view on two main windows over one tree: its rows and display rows, the hit test, the
// selection, mouse, wheel and keys, renaming, the item actions and the painting.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "panes/playlist/playlist_seams.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/japanese_names.h"
#include "tests/support/ui_test_support.h"

namespace g_t::test {
namespace {

using hit = playlist_view_t;

class playlist_view_test : public playlist_test_t {};

// The tree builders for helpers outside the fixture.
struct playlist_test_t_access : playlist_test_t {
  using playlist_test_t::entry;
  using playlist_test_t::folder;
};

TEST_F(playlist_view_test, rows_show_open_parents_and_the_marked_entries_of_closed_ones) {
  pl_item_t* a = folder(root, L"a");
  entry(a, L"a1.mp3");
  entry(a, L"a2.mp3");
  pl_item_t* b = folder(root, L"b");
  entry(b, L"b_hidden.mp3");
  pl_item_t* bb = folder(b, L"bb");
  pl_item_t* pinned = entry(bb, L"pinned.mp3");
  pinned->is_pin = 1;
  pl_item_t* c = folder(root, L"c");
  pl_item_t* cc = folder(c, L"cc");
  pl_item_t* song = entry(cc, L"playing.mp3");
  pl_item_t* d = folder(root, L"d");
  pl_item_t* dd = folder(d, L"dd");
  pl_item_t* found = entry(dd, L"found.mp3");
  pl_item_t* e = folder(root, L"e");
  pl_item_t* ee = folder(e, L"ee");
  pl_item_t* pinned_folder = entry(ee, L"pinned_dir", true);
  pinned_folder->is_pin = 1;
  open_in(0, a);
  playing[0] = song;
  {
    lock_t l(view(0)->lock);
    found->ref_count.fetch_add(1);
    view(0)->search_hit = found;
  }
  rebuild(0);
  rebuild(1);
  // A closed node shows when its pinned, playing or found child is a file; a pinned folder shows
  // itself, but does not bring its closed parent along, and takes the depth that parent would have had.
  const std::vector<std::wstring> expected = {
      L"0 <Playlist>", L"1 a",  L"2 a1.mp3",    L"2 a2.mp3",  L"2 (end)",    L"1 b",           L"2 bb",
      L"3 pinned.mp3", L"1 c",  L"2 cc",        L"3 playing.mp3", L"1 d",   L"2 dd",          L"3 found.mp3",
      L"1 e",          L"2 pinned_dir", L"1 (end)"};
  EXPECT_EQ(rows_of(0), expected);
  // The second window opened nothing and plays nothing: only the pinned entries show there.
  const std::vector<std::wstring> other = {L"0 <Playlist>", L"1 a", L"1 b", L"2 bb", L"3 pinned.mp3", L"1 c",
                                           L"1 d",          L"1 e", L"2 pinned_dir", L"1 (end)"};
  EXPECT_EQ(rows_of(1), other);
}

TEST_F(playlist_view_test, the_selection_follows_its_nodes_only_while_they_stay_adjacent_and_in_order) {
  pl_item_t* a = folder(root, L"a");
  pl_item_t* x = folder(a, L"x");
  folder(a, L"y");
  open_in(0, a);
  rebuild(0);
  playlist_view_t* v = view(0);
  v->sel_start = 2;  // x and y
  v->sel_count = 2;
  v->focus_row = 3;
  {
    wid_scope_t scope(0);
    root->children_insert(0, new pl_item_t());  // a node ahead of them moves both down by one
    root->children_at(0)->parent = root;
    root->children_at(0)->name.assign(L"new");
  }
  rebuild(0);
  EXPECT_EQ(v->sel_start, 3);
  EXPECT_EQ(v->sel_count, 2);
  EXPECT_EQ(v->focus_row, 4);
  {
    auto* between = new pl_item_t();
    between->name.assign(L"between");
    between->parent = a;
    a->children_insert(1, between);  // now x and y stand apart
  }
  rebuild(0);
  EXPECT_EQ(v->sel_start, -1);
  EXPECT_EQ(v->sel_count, -1);
  (void)x;
}

TEST_F(playlist_view_test, display_rows_keep_the_root_and_the_playing_chain_at_the_edges) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* song = nullptr;
  for (int i = 0; i < 30; ++i) {
    pl_item_t* n = entry(list, (L"song" + std::to_wstring(i) + L".mp3").c_str());
    if (i == 20) song = n;
  }
  open_in(0, list);
  playing[0] = song;
  playlist_view_t* v = view(0);
  const int h = v->get_item_height();
  size_pane(0, 300, 10 * h);
  rebuild(0);
  ASSERT_EQ(v->rows_size(), 34);  // root, list, 30 songs, both placeholders
  // At the top nothing is sticky there, but the playing file below the page sits in the last slot.
  std::vector<std::wstring> shown = display_of(0);
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown[0], L"0 <Playlist>");
  EXPECT_EQ(shown[8], L"2 song6.mp3");
  EXPECT_EQ(shown[9], L"2 song20.mp3");
  EXPECT_EQ(v->first_normal_slot, 0);
  EXPECT_EQ(v->last_normal_slot, 8);
  // Scrolled past it: the root, the playing file's parent and the file, in tree order, on top.
  pane(0)->v_scrollbar->set_pos(30);
  EXPECT_EQ(v->v_pos(), 24) << "the last position shows the last full page";
  shown = display_of(0);
  EXPECT_EQ(shown[0], L"0 <Playlist>");
  EXPECT_EQ(shown[1], L"1 list");
  EXPECT_EQ(shown[2], L"2 song20.mp3");
  EXPECT_EQ(shown[3], L"2 song25.mp3");
  EXPECT_EQ(v->first_normal_slot, 3);
  // A client lower than one row still shows one slot.
  size_pane(0, 300, h / 2);
  EXPECT_EQ(v->disp_size(), 1);
}

TEST_F(playlist_view_test, hit_test_tells_the_parts_of_a_file_a_folder_and_a_placeholder_row) {
  pl_item_t* a = folder(root, L"a");
  entry(a, L"f.mp3");
  open_in(0, a);
  rebuild(0);
  playlist_view_t* v = view(0);
  RECT rc;
  ::GetClientRect(v->hwnd(), &rc);
  const int W = rc.right, h = v->get_item_height(), m = v->mark_width;
  ASSERT_EQ(v->rows_size(), 5);  // root, a, f.mp3, a's placeholder, root's placeholder
  struct {
    const char* what;
    int row;      // display slot (no scrolling: the row)
    int x;        // relative to the row's depth indent (-1: from the right edge)
    int from_right;
    int expected;
  } cases[] = {
      {"file: triangle slot", 2, 2, 0, hit::hit_nothing},
      {"file: icon slot", 2, 16 + 3, 0, hit::hit_nothing},
      {"file: name", 2, 16 + 24 + 1, 0, hit::hit_name},
      {"file: play mode", 2, 0, 1, hit::hit_play_mode},
      {"file: pin", 2, 0, m + 1, hit::hit_pin},
      {"file: third column is the rest of the row", 2, 0, 2 * m + 1, hit::hit_rest},
      {"folder: triangle", 1, 2, 0, hit::hit_triangle},
      {"folder: icon slot", 1, 16 + 3, 0, hit::hit_nothing},
      {"folder: name", 1, 16 + 24 + 1, 0, hit::hit_name},
      {"folder: shuffle", 1, 0, 2 * m + 1, hit::hit_shuffle},
      {"folder: left of its indent", 1, -4, 0, hit::hit_nothing},
      {"placeholder: its name place", 3, 16 + 24 + 1, 0, hit::hit_nothing},
      {"placeholder: the marks still answer", 3, 0, 1, hit::hit_play_mode},
  };
  for (const auto& c : cases) {
    const pl_item_t* node = v->rows[static_cast<size_t>(c.row)];
    const int x = c.from_right ? W - c.from_right : node->view[0].depth * v->indent + c.x;
    int row = -2;
    EXPECT_EQ(v->hit_test(x, c.row * h + 1, &row), c.expected) << c.what;
    const bool gives_row = c.expected != hit::hit_nothing;
    EXPECT_EQ(row, gives_row ? c.row : -1) << c.what;
  }
  int row = 0;
  EXPECT_EQ(v->hit_test(5, 6 * h, &row), hit::hit_nothing) << "below the rows";
  EXPECT_EQ(v->hit_test(-1, 1, &row), hit::hit_outside);
  EXPECT_EQ(v->hit_test(W, 1, &row), hit::hit_outside);
}


// root, a (open: a1, b (open: b1, end), end), c, end
struct select_tree_t {
  pl_item_t *a, *a1, *b, *b1, *c;
};

select_tree_t build_select_tree(pl_item_t* root) {
  select_tree_t t;
  t.a = playlist_test_t_access::folder(root, L"a");
  t.a1 = playlist_test_t_access::entry(t.a, L"a1.mp3");
  t.b = playlist_test_t_access::folder(t.a, L"b");
  t.b1 = playlist_test_t_access::entry(t.b, L"b1.mp3");
  t.c = playlist_test_t_access::folder(root, L"c");
  return t;
}

TEST_F(playlist_view_test, update_select_widens_a_run_to_whole_subtrees_of_its_shallowest_rows) {
  select_tree_t t = build_select_tree(root);
  open_in(0, t.a);
  open_in(0, t.b);
  rebuild(0);
  // rows: 0 root, 1 a, 2 a1, 3 b, 4 b1, 5 b's end, 6 a's end, 7 c, 8 root's end
  ASSERT_EQ(view(0)->rows_size(), 9);
  struct {
    const char* what;
    int start, count, want_start, want_count;
  } cases[] = {
      {"nothing", -1, -1, -1, -1},
      {"an empty run", 2, 0, -1, -1},
      {"a single file", 2, 1, 2, 1},
      {"a folder takes its subtree", 3, 1, 3, 3},
      {"a child and its uncle start at the uncle's depth", 4, 4, 1, 7},
      {"runs past the end are cut", 7, 9, 7, 1},
      {"only placeholders", 5, 2, -1, -1},
      {"a trailing placeholder is dropped", 2, 4, 2, 4},
  };
  playlist_view_t* v = view(0);
  for (const auto& c : cases) {
    v->sel_start = c.start;
    v->sel_count = c.count;
    v->update_select();
    EXPECT_EQ(v->sel_start, c.want_start) << c.what;
    EXPECT_EQ(v->sel_count, c.want_count) << c.what;
  }
}

TEST_F(playlist_view_test, shift_click_selects_from_the_focus_row_and_widens_to_subtrees) {
  select_tree_t t = build_select_tree(root);
  open_in(0, t.a);
  open_in(0, t.b);
  rebuild(0);
  playlist_view_t* v = view(0);
  POINT p = name_point(0, 2);
  mouse(0, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  mouse(0, WM_LBUTTONUP, p.x, p.y);
  EXPECT_EQ(v->focus_row, 2);
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  BYTE saved = keys[VK_SHIFT];
  keys[VK_SHIFT] = 0x80;
  ::SetKeyboardState(keys);
  p = name_point(0, 3);  // from a1 to b: b's subtree comes along
  mouse(0, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON | MK_SHIFT);
  mouse(0, WM_LBUTTONUP, p.x, p.y, MK_SHIFT);
  keys[VK_SHIFT] = saved;
  ::SetKeyboardState(keys);
  EXPECT_EQ(v->sel_start, 2);
  EXPECT_EQ(v->sel_count, 4);
}

TEST_F(playlist_view_test, a_rubber_band_ending_on_a_placeholder_does_not_select_it) {
  select_tree_t t = build_select_tree(root);
  open_in(0, t.a);
  rebuild(0);
  // rows: 0 root, 1 a, 2 a1, 3 b, 4 a's end, 5 c, 6 root's end
  playlist_view_t* v = view(0);
  const int h = v->get_item_height();
  RECT rc;
  ::GetClientRect(v->hwnd(), &rc);
  const int rest_x = rc.right - 3 * v->mark_width - 4;
  POINT c = {rest_x, 4 * h + h / 2};
  ::ClientToScreen(v->hwnd(), &c);
  mouse(0, WM_LBUTTONDOWN, rest_x, 2 * h + h / 2, MK_LBUTTON);  // the rest of a1's row
  ::SetCursorPos(c.x, c.y);
  mouse(0, WM_MOUSEMOVE, rest_x, 4 * h + h / 2, MK_LBUTTON);
  EXPECT_TRUE(v->is_rubber_band);
  EXPECT_EQ(v->sel_start, 2);
  EXPECT_EQ(v->sel_count, 2);  // a1 and b, not a's placeholder
  mouse(0, WM_LBUTTONUP, rest_x, 4 * h + h / 2);
  EXPECT_FALSE(v->is_rubber_band);
  EXPECT_EQ(v->sel_count, 2);
}

TEST_F(playlist_view_test, three_wheel_events_of_40_units_scroll_once_and_a_reversal_starts_afresh) {
  pl_item_t* list = folder(root, L"list");
  for (int i = 0; i < 60; ++i) entry(list, (L"s" + std::to_wstring(i) + L".mp3").c_str());
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  pane(0)->v_scrollbar->set_pos(30);
  POINT inside = {10, 10};
  ::ClientToScreen(v->hwnd(), &inside);
  auto wheel = [&](int delta) {
    ::SendMessageW(v->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(inside.x, inside.y));
  };
  wheel(40);
  wheel(40);
  EXPECT_EQ(v->v_pos(), 30);
  wheel(40);
  EXPECT_EQ(v->v_pos(), 30 - static_cast<int>(lines));
  const int before = v->v_pos();
  wheel(40);
  wheel(40);
  wheel(-40);  // the turn back throws the 80 units away
  wheel(-40);
  EXPECT_EQ(v->v_pos(), before);
  wheel(-40);
  EXPECT_EQ(v->v_pos(), before + static_cast<int>(lines));
}

TEST_F(playlist_view_test, a_drag_starts_after_one_row_height_and_after_half_of_it_with_ctrl) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"x.mp3");
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  const int h = v->get_item_height();
  int drags = 0;
  playlist_seams_t::inst().run_drag = [&](IDataObject*, DWORD) { ++drags; };
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE saved_l = keys[VK_LBUTTON], saved_c = keys[VK_CONTROL];
  struct {
    bool ctrl;
    int dy;
    int want;
  } cases[] = {{false, h - 1, 0}, {false, h, 1}, {true, h / 2 - 1, 0}, {true, h / 2, 1}};
  for (const auto& c : cases) {
    drags = 0;
    keys[VK_LBUTTON] = 0x80;
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    ::SetKeyboardState(keys);
    POINT p = name_point(0, 2);
    mouse(0, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    mouse(0, WM_MOUSEMOVE, p.x, p.y + c.dy, MK_LBUTTON);
    keys[VK_LBUTTON] = saved_l;
    keys[VK_CONTROL] = saved_c;
    ::SetKeyboardState(keys);
    mouse(0, WM_LBUTTONUP, p.x, p.y + c.dy);
    EXPECT_EQ(drags, c.want) << "ctrl " << c.ctrl << " moved " << c.dy;
  }
  playlist_seams_t::inst().run_drag = nullptr;
}

TEST_F(playlist_view_test, inside_a_selection_the_right_release_keeps_it_and_the_left_selects_the_row_alone) {
  pl_item_t* list = folder(root, L"list");
  for (const wchar_t* n : {L"x.mp3", L"y.mp3", L"z.mp3"}) entry(list, n);
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  const POINT p = name_point(0, 3);
  for (UINT up : {UINT(WM_RBUTTONUP), UINT(WM_LBUTTONUP)}) {
    v->sel_start = 2;
    v->sel_count = 3;
    const UINT down = up == WM_RBUTTONUP ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    mouse(0, down, p.x, p.y);
    EXPECT_EQ(v->sel_count, 3) << "the press keeps the selection";
    mouse(0, up, p.x, p.y);
    if (up == WM_RBUTTONUP) {
      EXPECT_EQ(v->sel_start, 2);
      EXPECT_EQ(v->sel_count, 3);
    } else {
      EXPECT_EQ(v->sel_start, 3);
      EXPECT_EQ(v->sel_count, 1);
    }
  }
}

TEST_F(playlist_view_test, rename_texts_are_cleaned_and_refused_by_the_rules) {
  struct {
    const wchar_t* typed;
    bool accepted;
    const wchar_t* result;
  } cases[] = {
      {L"Name", false, L""},              // the same name in other letter case
      {L"a\\b", false, L""},              // a backslash
      {L"a<b", false, L""},               // angle brackets open and close a part of a path text
      {L"a>b", false, L""},
      {L"<Playlist>", false, L""},
      {L"  \tnew name \t ", true, L"new name"},
      {L"new\r\nname", true, L"newname"},
      {L" \r\n ", false, L""},
  };
  for (const auto& c : cases) {
    std::wstring out;
    EXPECT_EQ(playlist_view_t::clean_new_name(c.typed, L"name", &out), c.accepted) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(out, c.result);
    }
  }
  // Japanese names: taken whole, ideographic spaces around them trimmed like any other blank.
  for (const auto& name : g_t::test::japanese_names) {
    std::wstring out;
    EXPECT_TRUE(playlist_view_t::clean_new_name(L"\u3000" + std::wstring(name.stem) + L"\u3000", L"name", &out)) << name.what;
    EXPECT_EQ(out, name.stem) << name.what;
    EXPECT_FALSE(playlist_view_t::clean_new_name(name.stem, name.stem, &out)) << name.what;
  }
}

TEST_F(playlist_view_test, renaming_refuses_the_root_bound_entries_and_the_windows_own_node) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* bound = entry(list, L"x.mp3");
  auto* own = new pl_item_t();
  own->name.assign(L"own");
  own->unique_name.assign(L"own");
  own->parent = root;
  root->temp[0] = own;
  open_in(0, list);
  rebuild(0);
  playlist_view_t* v = view(0);
  // rows: 0 root, 1 own, 2 list, 3 x.mp3
  ASSERT_EQ(v->rows[1], own);
  auto try_rename = [&](int row) {
    const POINT p = name_point(0, row);
    v->sel_start = row;
    v->sel_count = 1;
    mouse(0, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    mouse(0, WM_LBUTTONUP, p.x, p.y);
    return v->rename_target != nullptr;
  };
  EXPECT_FALSE(try_rename(0)) << "the root";
  EXPECT_FALSE(try_rename(1)) << "the window's own node";
  EXPECT_FALSE(try_rename(3)) << "a bound entry";
  EXPECT_TRUE(try_rename(2)) << "a plain list";
  // A slow second click arms the timer; its message starts the editor, Enter renames.
  const POINT p = name_point(0, 2);
  mouse(0, WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  mouse(0, WM_LBUTTONUP, p.x, p.y);
  ::SendMessageW(v->hwnd(), WM_TIMER, playlist_view_t::rename_timer, 0);
  EXPECT_TRUE(v->is_editing);
  ::SetWindowTextW(v->name_editor.get(), L" renamed\r\n");
  ::SendMessageW(v->name_editor.get(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(v->is_editing);
  EXPECT_STREQ(list->name.c_str(), L"renamed");
  (void)bound;
  root->temp[0] = nullptr;
  own->parent = nullptr;
  own->release();
  rebuild(0);
}

TEST_F(playlist_view_test, delete_refuses_the_root_the_windows_own_node_and_entries_of_bound_folders) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* dir = entry(list, L"dir", true);
  entry(dir, L"inside.mp3");
  pl_item_t* gone = folder(list, L"gone");
  open_in(0, list);
  open_in(0, dir);
  rebuild(0);
  playlist_view_t* v = view(0);
  // rows: 0 root, 1 list, 2 dir, 3 inside.mp3, 4 dir's end, 5 gone, ...
  auto del = [&](int start, int count) {
    v->sel_start = start;
    v->sel_count = count;
    ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_DELETE, 1);
  };
  del(0, 1);
  EXPECT_EQ(list->parent, root);
  del(3, 1);
  EXPECT_EQ(dir->children_size(), 2) << "an entry of a bound folder stays";
  del(5, 1);
  EXPECT_EQ(list->index_of(gone), -1) << "a plain node goes";
}

}  // namespace
}  // namespace g_t::test
