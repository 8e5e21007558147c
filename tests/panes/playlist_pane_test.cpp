// The playlist pane on two main windows: the tool strip's rows and the pane's layout, the strip's
// search box keys, the quick search and the pane's search and focus commands, undo and redo with
// nothing to do, the click-shortcut gate and the item properties dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "panes/playlist/playlist_prop_window.h"
#include "panes/playlist/playlist_seams.h"
#include "tests/panes/playlist_support.h"
#include "tests/support/fault_counter.h"
#include "tests/support/ui_test_support.h"

namespace g_t::test {
namespace {

// A point packed as two 16-bit halves of -32000 each, far outside the pane. command() sends it as
// the lParam unless a test passes a point of its own.
constexpr LPARAM by_keys = MAKELPARAM(-32000, -32000);

class playlist_pane_test : public playlist_test_t {
 protected:
  // Maps the window's screen rectangle into the pane's client coordinates, taking the RECT as two
  // points. The results can then be compared directly with the widths and heights given to
  // layout().
  RECT place_of(HWND window) {
    RECT rc;
    ::GetWindowRect(window, &rc);
    ::MapWindowPoints(HWND_DESKTOP, pane(0)->hwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  void set_pane_size(int w, int h) {
    ::MoveWindow(pane(0)->hwnd(), 0, 0, w, h, TRUE);
    // MoveWindow brings no size message when the size stays the same, so the layout is also run
    // directly. Repeated calls with equal sizes still place everything anew.
    pane(0)->layout(w, h);
  }
  // SendMessageW returns only after the pane has handled the command, so the scope for window 0
  // covers the whole handling and the handler's own result comes back.
  LRESULT command(int id, LPARAM point = by_keys) {
    wid_scope_t scope(0);
    return ::SendMessageW(pane(0)->hwnd(), WM_COMMAND, static_cast<WPARAM>(id), point);
  }
  void set_search_text(const wchar_t* text) { ::SetWindowTextW(pane(0)->get_search_edit(), text); }
  std::wstring selected_name() {
    playlist_view_t* v = view(0);
    // sel_start is used as a row index only when exactly one row is selected. Any other count
    // comes back as text, so a failed comparison shows how many rows were selected.
    if (v->sel_count != 1) return L"(" + std::to_wstring(v->sel_count) + L" selected)";
    return v->rows[static_cast<size_t>(v->sel_start)]->name.c_str();
  }
};

TEST_F(playlist_pane_test, the_strip_takes_one_two_or_three_rows_and_the_view_starts_below_it) {
  playlist_tool_window_t* strip = pane(0)->pltw.get();
  const SIZE one = strip->toolbar1->calc_size(), two = strip->toolbar2->calc_size();
  const int M = strip->min_search_width, H1 = one.cy;
  // Each pair sits on both sides of a limit. With widths of 100 and 60 for the toolbars and 80 for
  // the search box, 240 still fits one row and 239 needs two; 140 still fits two rows and 139
  // needs three.
  struct {
    int width, rows;
  } cases[] = {{one.cx + M + two.cx, 1}, {one.cx + M + two.cx - 1, 2}, {M + two.cx, 2}, {M + two.cx - 1, 3}};
  for (const auto& c : cases) {
    set_pane_size(c.width, 400);
    EXPECT_EQ(strip->calc_height(c.width), c.rows * H1) << c.width;
    EXPECT_EQ(place_of(strip->hwnd()).bottom, c.rows * H1);
    EXPECT_EQ(place_of(view(0)->hwnd()).top, c.rows * H1);
    const RECT box = place_of(strip->search_box), bar2 = place_of(strip->toolbar2->hwnd());
    // Two rows put the box and the second toolbar together on row 1. Three rows leave the box on
    // row 1 and move the toolbar down to row 2.
    const int box_row = c.rows == 1 ? 0 : 1, bar_row = c.rows == 3 ? 2 : c.rows - 1;
    // The box is centred within its row: with a row height of 30 and a text height of 20, a box on
    // row 1 starts at 30 + 5 = 35.
    EXPECT_EQ(box.top, box_row * H1 + (H1 - strip->text_height) / 2) << c.width;
    EXPECT_EQ(bar2.top, bar_row * H1) << c.width;
    // While the box shares its row with the second toolbar it ends where that toolbar begins. On
    // three rows it reaches the pane's right edge and the toolbar starts at the left.
    EXPECT_EQ(box.right, c.rows == 3 ? c.width : c.width - two.cx) << c.width;
    EXPECT_EQ(bar2.left, c.rows == 3 ? 0 : c.width - two.cx) << c.width;
  }
}

// The pane's and the view's windows get sizes while their parts are still being made.
TEST_F(playlist_pane_test, a_new_pane_raises_no_fault_in_its_early_messages) {
  // Created before the pane and read after the inner block, so the count covers the pane's
  // construction, sizing and destruction.
  fault_counter_t counter;
  {
    wid_scope_t scope(0);
    playlist_window_t extra(hosts[0].get());
    ::MoveWindow(extra.hwnd(), 0, 0, 400, 300, TRUE);
    run_until([] { return false; }, 50);
  }
  EXPECT_EQ(counter.faults(), 0);
}

TEST_F(playlist_pane_test, the_bars_take_their_edges_and_only_both_fill_the_corner) {
  playlist_window_t* p = pane(0);
  const int W = 300, H = 400, t = p->pltw->calc_height(W);
  const int v = p->v_scrollbar->calc_size(), g = p->h_scrollbar->calc_size();
  // Many rows need the vertical bar, a long name the horizontal one.
  struct {
    bool vertical, horizontal;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  pl_item_t* shown = nullptr;
  for (const auto& c : cases) {
    // The previous case's folder is closed for window 0 first. Otherwise the 40 entries of the
    // second case would still be there in the third, which expects no vertical bar.
    if (shown) {
      wid_scope_t scope(0);
      shown->mark_closed();
    }
    shown = folder(root, L"list");
    for (int i = 0; i < (c.vertical ? 40 : 2); ++i) entry(shown, (L"e" + std::to_wstring(i)).c_str());
    if (c.horizontal) entry(shown, std::wstring(80, L'w').c_str());
    open_in(0, shown);
    rebuild(0);
    set_pane_size(W, H);
    // The positions below make sense only if exactly the wanted bars are shown, so a mismatch here
    // ends the test.
    ASSERT_EQ(p->v_scrollbar->visible, c.vertical);
    ASSERT_EQ(p->h_scrollbar->visible, c.horizontal);
    // A hidden bar counts as zero, so the same formulas serve all four cases: with both bars the
    // view ends at 300 - v and 400 - g, with none at 300 and 400.
    const int vw = c.vertical ? v : 0, gh = c.horizontal ? g : 0;
    const RECT view_rc = place_of(view(0)->hwnd());
    EXPECT_EQ(view_rc.right, W - vw) << c.vertical << c.horizontal;
    EXPECT_EQ(view_rc.bottom, H - gh) << c.vertical << c.horizontal;
    if (c.horizontal) {
      const RECT bar = place_of(p->h_scrollbar->hwnd());
      EXPECT_EQ(bar.left, 0);
      EXPECT_EQ(bar.right, W - vw) << "with only the horizontal bar it spans the width";
      EXPECT_EQ(bar.top, H - g);
    }
    if (c.vertical) {
      // The vertical bar starts under the strip and stops above the horizontal one, which leaves
      // the corner square to neither of them.
      const RECT bar = place_of(p->v_scrollbar->hwnd());
      EXPECT_EQ(bar.top, t);
      EXPECT_EQ(bar.bottom, H - gh);
    }
  }
  // Both shown: the square between them is black.
  ::RedrawWindow(p->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  capture_t shot = capture_window(p->hwnd());
  ASSERT_EQ(shot.width, W);
  // Samples the middle of the corner square: with both bars 16 thick, the pixel at 292, 392. The
  // last case has left both bars visible.
  EXPECT_EQ(shot.at(W - v / 2, H - g / 2), 0u);
}

TEST_F(playlist_pane_test, the_search_box_starts_one_search_per_enter_press_and_swallows_line_breaks) {
  int searches = 0;
  // Only calls that show the message are counted; a call that hides it adds nothing.
  playlist_seams_t::inst().show_search_message = [&](pane_host_t*, bool show) { searches += show ? 1 : 0; };
  HWND box = pane(0)->get_search_edit();
  ::SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  ::SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1 | (1 << 30));  // held down: repeats
  ::SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1 | (1 << 30));
  // The messages get 200 ms before the count is read, so a search that a repeated key press
  // started late would be counted too.
  run_until([] { return false; }, 200);
  EXPECT_EQ(searches, 1);
  ::SetWindowTextW(box, L"ab");
  ::SendMessageW(box, EM_SETSEL, 2, 2);
  EXPECT_EQ(::SendMessageW(box, WM_CHAR, '\r', 1), 0);
  EXPECT_EQ(::SendMessageW(box, WM_CHAR, '\n', 1), 0);
  wchar_t text[16] = {};
  ::GetWindowTextW(box, text, 16);
  // The caret stood behind the text, so a line break let through would show up here; the zero
  // results alone would not prove that nothing was inserted.
  EXPECT_STREQ(text, L"ab");
  EXPECT_EQ(::SendMessageW(box, 0x8283, 0, 0), 1);
  // The earlier callback holds a reference to the local counter, so it must be replaced before the
  // test returns.
  playlist_seams_t::inst().show_search_message = [](pane_host_t*, bool) {};
}

TEST_F(playlist_pane_test, the_quick_search_wraps_both_ways_and_starts_at_row_0_without_a_focus) {
  pl_item_t* list = folder(root, L"list");
  for (const wchar_t* name : {L"Alpha song", L"beta", L"alpha two", L"gamma"}) entry(list, name);
  open_in(0, list);
  rebuild(0);
  // Rows: 0 root, 1 list, 2 Alpha song, 3 beta, 4 alpha two, 5 gamma, 6 list's end, 7 root's end.
  playlist_view_t* v = view(0);
  // Upper case on purpose: it has to match both "Alpha song" and "alpha two".
  set_search_text(L"ALPHA");
  // 5027 searches forward and 5028 backward, and the focused row itself is tried last. From row 4
  // forward the order is 5, 6, 7, 0, 1, 2, which finds "Alpha song"; from row 2 backward it is 1,
  // 0, 7, 6, 5, 4, which finds "alpha two".
  struct {
    int focus;
    int command;
    const wchar_t* found;
  } cases[] = {
      {-1, 5027, L"Alpha song"},  // no focus: from row 0 on
      {2, 5027, L"alpha two"},    //
      {4, 5027, L"Alpha song"},   // past the end to the top
      {2, 5028, L"alpha two"},    // backward past the top to the bottom
      {5, 5028, L"alpha two"},    //
  };
  for (const auto& c : cases) {
    v->focus_row = c.focus;
    // Clears what the previous case selected, so that an old hit cannot pass for a new one.
    v->unselect_all();
    EXPECT_EQ(command(c.command), 1);
    EXPECT_EQ(selected_name(), c.found) << c.focus << " " << c.command;
    EXPECT_EQ(v->search_hit ? std::wstring(v->search_hit->name.c_str()) : L"", c.found);
  }
  // Nothing found or an empty text: nothing changes.
  for (const wchar_t* text : {L"delta", L""}) {
    set_search_text(text);
    // Row 3 is "beta", which does not contain "delta", so a selection that moved would be noticed.
    // An empty text is part of every name and would match any row if it were searched for.
    v->select_item(3);
    command(5027);
    EXPECT_EQ(selected_name(), L"beta") << text;
  }
}

TEST_F(playlist_pane_test, the_pane_finds_the_playing_item_and_gives_the_search_box_the_focus) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"one.mp3");
  pl_item_t* two = entry(list, L"two.mp3");
  open_in(0, list);
  rebuild(0);
  // The callback adds a reference before it returns the node, so the node is handed over already
  // held. It captures a local variable and therefore has to be removed before the test ends.
  pl_window_links_t::set_playing_node_held(0, [&]() -> pl_item_t* {
    two->ref_count.fetch_add(1);
    return two;
  });
  EXPECT_EQ(command(5026), 1);
  EXPECT_EQ(selected_name(), L"two.mp3");
  pl_window_links_t::set_playing_node_held(0, nullptr);
  view(0)->select_item(1);
  EXPECT_EQ(command(5026), 1) << "nothing plays: the selection stays";
  EXPECT_EQ(selected_name(), L"list");

  set_search_text(L"some text");
  EXPECT_EQ(command(5024), 1);
  HWND box = pane(0)->get_search_edit();
  // The focus goes over through the deferred setter's queue once the main loop runs again.
  MSG m;
  // Takes the request off the queue without dispatching it, so the target window can be read from
  // wParam and the test does not depend on the window really getting the focus.
  ASSERT_TRUE(::PeekMessageW(&m, set_focus_t::inst()->handle(), set_focus_t::focus_message,
                             set_focus_t::focus_message, PM_REMOVE));
  EXPECT_EQ(reinterpret_cast<HWND>(m.wParam), box);
  DWORD from = 0, to = 0;
  ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(from, 0u);
  // "some text" has nine characters, so 0 to 9 means the whole text is selected and typing
  // replaces it.
  EXPECT_EQ(to, 9u);
}

TEST_F(playlist_pane_test, undo_with_nothing_recorded_and_redo_past_the_last_do_nothing) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"one.mp3");
  open_in(0, list);
  rebuild(0);
  const std::vector<std::wstring> before = rows_of(0);
  // Both commands return 1 even with nothing to do, so the result says little; the rows after a
  // rebuild show whether anything changed.
  for (int id : {5014, 5015}) {
    EXPECT_EQ(command(id), 1);
    rebuild(0);
    EXPECT_EQ(rows_of(0), before) << id;
  }
}

TEST_F(playlist_pane_test, click_shortcuts_over_a_row_are_left_to_the_view_except_the_middle_button) {
  pl_item_t* list = folder(root, L"list");
  entry(list, L"one.mp3");
  open_in(0, list);
  rebuild(0);
  playlist_window_t* p = pane(0);
  playlist_view_t* v = view(0);
  const POINT row = name_point(0, 2);
  // The list yields five rows: root, list, one.mp3 and the two end rows. Twenty row heights down
  // is therefore well below the last.
  const POINT empty = {row.x, 20 * v->get_item_height()};
  struct {
    const char* what;
    UINT message;
    POINT at;
    int state;  // 0 plain, 1 rubber band, 2 own drag
    bool accepted;
  } cases[] = {
      {"left down over a row", WM_LBUTTONDOWN, row, 0, false},
      {"left double click over a row", WM_LBUTTONDBLCLK, row, 0, false},
      {"right up over a row", WM_RBUTTONUP, row, 0, false},
      {"middle over a row", WM_MBUTTONDOWN, row, 0, true},
      {"left below the rows", WM_LBUTTONDOWN, empty, 0, true},
      {"left outside the pane", WM_LBUTTONDOWN, {-50, -50}, 0, true},
      {"middle during a rubber band", WM_MBUTTONDOWN, row, 1, false},
      {"middle during an own drag", WM_MBUTTONDOWN, row, 2, false},
  };
  for (const auto& c : cases) {
    // Both flags are written for every case, so the state of one never carries over into the next.
    v->is_rubber_band = c.state == 1;
    v->is_drag_source = c.state == 2;
    EXPECT_EQ(p->is_accept_click_shortcut(v->hwnd(), c.message, 0, MAKELPARAM(c.at.x, c.at.y)), c.accepted)
        << c.what;
  }
  // With both flags cleared, the check below differs from the first case only in the hidden pane:
  // the same left press that was refused there is now accepted.
  v->is_rubber_band = v->is_drag_source = 0;
  ::ShowWindow(p->hwnd(), SW_HIDE);
  EXPECT_TRUE(p->is_accept_click_shortcut(v->hwnd(), WM_LBUTTONDOWN, 0, MAKELPARAM(row.x, row.y))) << "hidden";
}

// Ends the dialog that is open by `how` once it shows (from a timer of the dialog's loop).
struct dialog_closer_t {
  static inline int how = 0;  // 1 OK, 2 Cancel, 3 the close box
  // The timer callback is a plain function without a context argument, so the orders for it and
  // its findings pass through static members.
  static inline bool parent_disabled = false;
  static inline bool fields_read_only = false;
  static inline bool check_shows_binding = false;
  static inline HWND parent = nullptr;
  static inline bool shot = false;
  static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = ::FindWindowW(L"playlist_prop_window_t", nullptr);
    // Until the dialog exists the timer keeps running and tries again at the next tick. Once it is
    // found, the timer is stopped so that the dialog is examined and closed only once.
    if (!dialog) return;
    ::KillTimer(nullptr, id);
    // Everything is read before the closing message is sent, because closing the dialog enables
    // the parent again.
    parent_disabled = !::IsWindowEnabled(parent);
    HWND check = ::GetDlgItem(dialog, 3);
    int edits = 0;
    bool read_only = true;
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[16] = {};
      ::GetClassNameW(c, cls, 16);
      if (::_wcsicmp(cls, L"Edit") != 0) continue;
      ++edits;
      read_only = read_only && (::GetWindowLongW(c, GWL_STYLE) & ES_READONLY) != 0;
    }
    // The count of two matters: without any edit control, read_only would still hold its starting
    // value of true.
    fields_read_only = edits == 2 && read_only && !::IsWindowEnabled(check);
    check_shows_binding = ::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (shot) {
      ::UpdateWindow(dialog);
      capture_window(dialog).save_bmp(L"playlist_prop_window.bmp");
    }
    if (how == 1) ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    if (how == 2) ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
    if (how == 3) ::SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
};

TEST_F(playlist_pane_test, the_properties_dialog_shows_the_binding_read_only_and_every_way_out_enables_the_parent) {
  pl_item_t* list = folder(root, L"list");
  pl_item_t* song = entry(list, L"song.mp3");
  HWND parent = hosts[0]->get_handle();
  dialog_closer_t::parent = parent;
  for (int how : {1, 2, 3}) {
    dialog_closer_t::how = how;
    dialog_closer_t::shot = how == 1;
    dialog_closer_t::parent_disabled = dialog_closer_t::fields_read_only = false;
    // Set before the dialog is made, since the dialog's own message loop has to dispatch it.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, dialog_closer_t::tick);
    {
      playlist_prop_window_t dialog(parent, song);
      // One reference belongs to the tree and one to the dialog. The count of 1 after the block
      // shows that each way out gives the second one back.
      EXPECT_EQ(song->ref_count.load(), 2u) << "held while open";
      wchar_t inner[MAX_PATH] = {};
      ::GetWindowTextW(dialog.inner_path_edit, inner, MAX_PATH);
      EXPECT_EQ(std::wstring(inner), song->get_fullpath());
    }
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(dialog_closer_t::parent_disabled) << how;
    EXPECT_TRUE(dialog_closer_t::fields_read_only) << how;
    EXPECT_TRUE(dialog_closer_t::check_shows_binding) << how;
    EXPECT_TRUE(::IsWindowEnabled(parent)) << how;
    EXPECT_EQ(::FindWindowW(L"playlist_prop_window_t", nullptr), nullptr) << how;
    EXPECT_EQ(song->ref_count.load(), 1u);
  }
}

TEST_F(playlist_pane_test, screenshot_of_the_pane_with_its_strip_on_two_rows) {
  pl_item_t* list = folder(root, L"list");
  for (const wchar_t* name : {L"first song.mp3", L"second song.mp3", L"third song.mp3"}) entry(list, name);
  open_in(0, list);
  rebuild(0);
  playlist_tool_window_t* strip = pane(0)->pltw.get();
  // The 40 extra pixels keep the width above the limit for two rows, yet below the one for a
  // single row as long as the first toolbar is wider than 40; the assertion below confirms it.
  const int W = strip->min_search_width + strip->toolbar2->calc_size().cx + 40;
  set_pane_size(W, 300);
  ASSERT_EQ(strip->calc_height(W), 2 * strip->toolbar1->calc_size().cy);
  set_search_text(L"song");
  ::RedrawWindow(pane(0)->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  run_until([] { return false; }, 200);
  EXPECT_TRUE(capture_window(pane(0)->hwnd()).save_bmp(L"playlist_pane_two_rows.bmp"));
}

}  // namespace
}  // namespace g_t::test
