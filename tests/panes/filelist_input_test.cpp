// The file-list view's input over hand-made items: mouse sequences, the drag distance, keys by mode,
// type-to-select, the wheel, double clicks and the drop target's hit test. Synthetic messages are sent
// to the view's window; modifiers are set in the thread's key state.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>

#include <string>
#include <vector>

#include "core/app/app_window.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/ui_test_support.h"
#include "tests/ui/dnd_support.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

// Items "item 0" to "item <n - 1>".
std::vector<item_t*> numbered_items(int n) {
  std::vector<item_t*> items;
  for (int i = 0; i < n; ++i) items.push_back(make_item(L"item " + std::to_wstring(i)));
  return items;
}

// The walk follows item order, so the result is ascending; the vectors it is compared with have to
// be written in ascending order too.
std::vector<int> selected_indices(view_t* v) {
  std::vector<int> out;
  for (size_t i = 0; i < v->items.size(); ++i)
    if (v->items[i]->selected) out.push_back(static_cast<int>(i));
  return out;
}

// Counts the drags the view starts (the drag-image helper is asked once per drag).
struct drag_counter_t : IDragSourceHelper {
  // Refuses every interface; the out pointer is cleared first, as COM requires of a failed query.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the object lives on a test's stack: its lifetime is its
  // scope, and a release must not delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE InitializeFromBitmap(LPSHDRAGIMAGE, IDataObject*) override { return E_NOTIMPL; }
  // The count goes up before the success result, so each drag that asks for its image adds one.
  // Tests set it back to 0 before each case.
  HRESULT STDMETHODCALLTYPE InitializeFromWindow(HWND, POINT*, IDataObject*) override {
    ++calls;
    return S_OK;
  }
  int calls = 0;
};

// Six saved searches (their data objects need no files) in list mode, 4 rows of 24 pixels per column, columns 80 and 60 wide; item i lies in
// column i / 4, row i % 4.
struct list_fixture_t {
  // Fills the view first and lays it out afterwards, since the columns are built from the items
  // and their name widths.
  list_fixture_t() {
    ::SetForegroundWindow(run.host.frame.get_handle());
    std::vector<item_t*> items;
    for (int i = 0; i < 6; ++i) {
      items.push_back(make_item(L"item " + std::to_wstring(i)));
      items.back()->path.kind = 2;
      items.back()->path.path.assign((L"<Everything>\\item " + std::to_wstring(i)).c_str());
      // The two widths give the two column widths: 50 + 30 = 80 for items 0 to 3 and 30 + 30 = 60
      // for items 4 and 5.
      items.back()->name_width = i < 4 ? 50 : 30;
    }
    run.list(items);
    lay_out();
  }
  // Puts the view into the geometry that picture(), name() and empty count on. A client height of
  // 100 holds 4 whole rows of 24 with 4 pixels left over, and scroll position 0 makes client
  // coordinates equal to list coordinates. Call it again after anything that changes the metrics,
  // such as a new dpi, or the points hit other items.
  void lay_out() {
    view_t* v = run.view();
    run.set_metrics(view_t::list_mode, 20, 8, 2);
    v->list_item_width = 400;
    v->client_height = 100;
    v->update_list_mode_columns();
    run.pane->h_scroll->pos = 0;
  }
  // Both helpers aim at the middle of the row's height. Item 5 is in column 1, row 1, so its
  // picture point is (80 + 5, 24 + 12) = (85, 36) and its name point is (110, 36).
  static POINT picture(int i) { return {(i / 4) * 80 + 5, (i % 4) * 24 + 12}; }
  static POINT name(int i) { return {(i / 4) * 80 + 30, (i % 4) * 24 + 12}; }
  // The columns end at 80 + 60 = 140, so x 150 is to the right of all items.
  static constexpr POINT empty = {150, 60};
  // The message's wParam stays 0, so it carries no Ctrl or Shift flags; a test that needs them
  // holds a modifier_keys_t around the call. The send is synchronous, and the view's state can be
  // checked as soon as it returns.
  void send(UINT message, POINT p) {
    ::SendMessageW(run.view()->hwnd(), message, 0, MAKELPARAM(p.x, p.y));
  }
  // Writes the state straight into the fields, so no input handling runs. The list must be
  // ascending, because its ends become the bounds: {1, 2, 3} gives select_first 1 and select_last
  // 3, and an empty list gives -1 for both.
  void select_only(std::vector<int> which, int focus, int anchor) {
    view_t* v = run.view();
    for (item_t* it : v->items) it->selected = 0;
    for (int i : which) v->items[i]->selected = 1;
    v->focus_index = focus;
    v->anchor_index = anchor;
    v->select_first = which.empty() ? -1 : which.front();
    v->select_last = which.empty() ? -1 : which.back();
  }
  filelist_run_t run;
};

// Closes the context menu that the right button's release brings up (it is modal), for its scope.
class menu_closer_t {
 public:
  // A timer without a window is dispatched by whichever message loop the thread is running, and
  // that includes the menu's own modal loop. Without it the send of the right button's release
  // would not return.
  menu_closer_t() : timer_(::SetTimer(nullptr, 0, 50, tick)) {}
  // For a timer without a window, the system chooses the id, so the value SetTimer returned is the
  // one to kill.
  ~menu_closer_t() { ::KillTimer(nullptr, timer_); }

 private:
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    // #32768 is the system's window class for menus. The search covers the whole desktop, while
    // EndMenu ends only the calling thread's menu.
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (popup && ::IsWindowVisible(popup)) ::EndMenu();
  }
  UINT_PTR timer_;
};

// One row of the table: the state set up front, the gesture, and the selection expected after the
// press and again after the release. The two are kept apart because several gestures change the
// selection only at the release.
struct mouse_case_t {
  const char* what;
  bool right, ctrl, shift;
  std::vector<int> before;
  int focus_before, anchor_before;
  POINT press;
  int move_x;  // pixels moved right of the press before the release (0: no move)
  std::vector<int> after_press, after_release;
  int focus_after, anchor_after;
};

TEST(filelist_input_mouse, press_and_release_sequences_set_selection_focus_and_anchor) {
  list_fixture_t f;
  view_t* v = f.run.view();
  drag_counter_t helper;  // a drag ends at once: no button is really down
  f.run.host.drag_helper = &helper;
  const POINT n2 = f.name(2), n3 = f.name(3), n4 = f.name(4), p2 = f.picture(2);
  const mouse_case_t cases[] = {
      {"a click in a multiple selection reduces it only at the release", false, false, false, {1, 2, 3}, 1, 1, n2, 0,
       {1, 2, 3}, {2}, 2, 2},
      {"the same on the picture", false, false, false, {1, 2, 3}, 1, 1, p2, 0, {1, 2, 3}, {2}, 2, 2},
      {"a drag keeps the multiple selection", false, false, false, {1, 2, 3}, 1, 1, n2, 20, {1, 2, 3}, {1, 2, 3}, 1,
       1},
      {"Ctrl+click on a selected item deselects it at the release", false, true, false, {1, 2}, 1, 1, n2, 0, {1, 2},
       {1}, 2, 2},
      {"Ctrl+click and drag keeps it", false, true, false, {1, 2}, 1, 1, n2, 20, {1, 2}, {1, 2}, 2, 2},
      {"Ctrl+click adds an unselected item", false, true, false, {1}, 1, 1, n3, 0, {1, 3}, {1, 3}, 3, 3},
      {"Shift+click selects from the focus, not the anchor, and leaves the focus", false, false, true, {0}, 1, 0, n4,
       0, {1, 2, 3, 4}, {1, 2, 3, 4}, 1, 0},
      {"the right button selects an unselected item", true, false, false, {1}, 1, 1, n3, 0, {3}, {3}, 3, 3},
      {"the right button never reduces a selection", true, false, false, {1, 2, 3}, 2, 2, n2, 0, {1, 2, 3},
       {1, 2, 3}, 2, 2},
      {"a click on empty space clears the selection at the release", false, false, false, {1, 2}, 1, 1,
       list_fixture_t::empty, 0, {1, 2}, {}, 1, 1},
  };
  // Has to outlive the loop, since the right-button cases open a menu at their release.
  menu_closer_t closer;
  for (const mouse_case_t& c : cases) {
    SCOPED_TRACE(c.what);
    f.select_only(c.before, c.focus_before, c.anchor_before);
    helper.calls = 0;
    // Stays in scope for the press, the move and the release, so the whole gesture sees the same
    // modifiers.
    modifier_keys_t keys(false, c.ctrl, c.shift);
    f.send(c.right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, c.press);
    // In the Shift case the focus is 1, the anchor 0 and the click falls on 4. The expected 1 to 4
    // shows that the range begins at the focus; from the anchor it would include item 0.
    EXPECT_EQ(selected_indices(v), c.after_press);
    POINT release = c.press;
    // The 20 pixels used here exceed the 16 that start a drag at 96 dpi, a limit the next test
    // pins down.
    if (c.move_x) {
      release.x += c.move_x;
      f.send(WM_MOUSEMOVE, release);
      EXPECT_EQ(helper.calls, 1) << "the move starts a drag";
      // The drag's own capture takes the button's release.
      ::SendMessageW(v->hwnd(), WM_CAPTURECHANGED, 0, 0);
    }
    // After a drag this release arrives when the press has already been ended by the capture
    // change, so it must not reduce or toggle the selection: {1, 2, 3} stays whole although the
    // press was on item 2.
    f.send(c.right ? WM_RBUTTONUP : WM_LBUTTONUP, release);
    EXPECT_EQ(selected_indices(v), c.after_release);
    EXPECT_EQ(v->focus_index, c.focus_after);
    EXPECT_EQ(v->anchor_index, c.anchor_after);
    // Whatever the gesture was, the view has to be idle again, or the next case would start in the
    // middle of a press.
    EXPECT_EQ(v->press_state, view_t::hit_outside);
    EXPECT_EQ(v->press_index, -1);
  }
}

TEST(filelist_input_mouse, a_drag_starts_at_the_drag_distance_scaled_with_the_dpi) {
  list_fixture_t f;
  view_t* v = f.run.view();
  drag_counter_t helper;
  f.run.host.drag_helper = &helper;
  // The distance is 16 pixels at 96 dpi and 16 * 144 / 96 = 24 at 144 dpi, reached exactly at the
  // limit. Each axis is judged by itself: a move of 15, 15 is about 21 pixels long, yet starts
  // nothing.
  const struct {
    int dpi, dx, dy;
    bool drags;
  } cases[] = {
      {96, 15, 0, false}, {96, 16, 0, true}, {96, 0, 16, true}, {96, 15, 15, false},
      {144, 23, 0, false}, {144, 24, 0, true}, {144, 0, 24, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, moved " << c.dx << ", " << c.dy);
    // The dpi goes first and the fixed metrics after it, so that name(0) still hits item 0 at
    // either dpi and only the drag distance differs.
    v->change_dpi(c.dpi);
    f.lay_out();
    helper.calls = 0;
    // Planted by hand, so that a drag has a rename candidate to clear.
    v->edit_index = 0;
    const POINT from = f.name(0);
    f.send(WM_LBUTTONDOWN, from);
    f.send(WM_MOUSEMOVE, {from.x + c.dx, from.y + c.dy});
    EXPECT_EQ(helper.calls, c.drags ? 1 : 0);
    if (c.drags) {
      EXPECT_EQ(v->edit_index, -1) << "a drag ends the rename candidate";
    }
    f.send(WM_LBUTTONUP, from);
  }
}

TEST(filelist_input_mouse, a_band_from_empty_space_selects_what_it_meets) {
  list_fixture_t f;
  view_t* v = f.run.view();
  // Moves the real cursor to the point that the message names, so that code asking for the
  // cursor's position and code reading the message agree. The point is taken by value because the
  // conversion to screen coordinates overwrites it.
  auto cursor_at = [v](POINT p) {
    ::ClientToScreen(v->hwnd(), &p);
    ::SetCursorPos(p.x, p.y);
  };
  f.select_only({}, -1, -1);
  // Starts at x 150, past the last column, so the press meets no item and can grow into a band.
  f.send(WM_LBUTTONDOWN, {150, 5});
  EXPECT_EQ(v->press_state, view_t::hit_none);
  // From y 5 to y 40 the band crosses row 0 (0 to 23) and row 1 (24 to 47) but stops short of row
  // 2, which starts at 48.
  cursor_at({30, 40});
  f.send(WM_MOUSEMOVE, {30, 40});
  EXPECT_TRUE(v->selecting);
  // Rows 0 and 1 of both columns lie in the band from x 30 to 150.
  EXPECT_EQ(selected_indices(v), (std::vector<int>{0, 1, 4, 5}));
  f.send(WM_LBUTTONUP, {30, 40});
  EXPECT_FALSE(v->selecting);
  EXPECT_EQ(selected_indices(v), (std::vector<int>{0, 1, 4, 5})) << "the release keeps what the band chose";
}

TEST(filelist_input_mouse, capture_loss_and_mouse_leave_return_to_idle) {
  list_fixture_t f;
  view_t* v = f.run.view();
  f.send(WM_LBUTTONDOWN, list_fixture_t::empty);
  // The two flags are set by hand to give the capture loss something to reset besides the press.
  v->double_clicked = 1;
  v->selecting = 1;
  ::SendMessageW(v->hwnd(), WM_CAPTURECHANGED, 0, 0);
  EXPECT_EQ(v->press_state, view_t::hit_outside);
  EXPECT_FALSE(v->selecting);
  EXPECT_FALSE(v->double_clicked);
  // The move comes after the press has ended, so it updates the hover state and does not continue
  // a gesture.
  f.send(WM_MOUSEMOVE, f.name(2));
  EXPECT_EQ(v->hover_hit, view_t::hit_name);
  EXPECT_EQ(v->hover_index, 2);
  ::SendMessageW(v->hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(v->hover_hit, view_t::hit_outside);
  EXPECT_EQ(v->hover_index, -1);
}

TEST(filelist_input_mouse, a_double_click_opens_the_item_and_with_ctrl_needs_a_new_window) {
  app_window_t::inst();  // the scheduler's window
  list_fixture_t f;
  view_t* v = f.run.view();
  f.send(WM_LBUTTONDBLCLK, f.name(3));
  EXPECT_EQ(f.run.host.opened, (std::vector<std::wstring>{L"path <Everything>\\item 3"}));
  // The flag lasts from the double click to the button's release, which the next lines check.
  EXPECT_TRUE(v->double_clicked);
  f.send(WM_LBUTTONUP, f.name(3));
  EXPECT_FALSE(v->double_clicked);
  {
    // The test window makes no clones: the operation fails and nothing opens.
    modifier_keys_t ctrl(false, true, false);
    f.send(WM_LBUTTONDBLCLK, f.name(1));
  }
  // Ctrl was held only inside the block above, so this double click is a plain one and only its
  // place keeps it from opening something.
  f.send(WM_LBUTTONDBLCLK, list_fixture_t::empty);
  EXPECT_EQ(f.run.host.opened.size(), 1u) << "neither with Ctrl nor on empty space";
}

// ---- Keys

LPARAM key_flags(int repeat, bool was_down) { return repeat | (was_down ? (1 << 30) : 0); }

// Runs one table in three modes. The expected positions are computed from the view's own row and
// column counts, so they follow the font and the icon size rather than fixed numbers.
TEST(filelist_input_keys, moves_by_mode_from_a_focus_and_from_none) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(numbered_items(20));
  struct key_case_t {
    view_t::mode_t mode;
    WPARAM key;
    int from, to;
  };
  for (view_t::mode_t mode : {view_t::icon_mode, view_t::list_mode, view_t::report_mode}) {
    v->set_mode(mode);
    // The counts below depend on both the mode and the size, so they are read only after the two
    // are set.
    run.place_view(600, 100);
    const int rows = std::max(1, v->client_height / v->get_item_height());
    const int per_row = v->get_w_count();
    // A page is measured in items: in icon mode the visible rows times the items per row,
    // otherwise just the rows.
    const int page = mode == view_t::icon_mode ? rows * per_row : rows;
    const int side = mode == view_t::icon_mode ? 1 : rows;  // list mode: a whole column
    const bool report = mode == view_t::report_mode;
    const int vertical = mode == view_t::icon_mode ? per_row : 1;
    // Targets are clamped to 0 and 19, the ends of the 20 items. Without a focus, Down and Right
    // add their step to -1: Down gives -1 + 1 = 0 in a list or report and -1 + per_row in icon
    // mode, while Right gives -1 + rows in list mode. The Up and Down rows start at 5, so an icon
    // row may hold at most 5 items.
    const key_case_t cases[] = {
        {mode, VK_HOME, 7, 0},
        {mode, VK_END, 7, 19},
        {mode, VK_NEXT, 2, std::min(2 + page, 19)},
        {mode, VK_NEXT, 19, 19},
        {mode, VK_PRIOR, 1, 0},
        {mode, VK_PRIOR, 19, std::max(19 - page, 0)},
        {mode, VK_DOWN, 5, 5 + vertical},
        {mode, VK_UP, 5, 5 - vertical},
        {mode, VK_RIGHT, 0, report ? 0 : side},
        {mode, VK_LEFT, report ? 0 : side, 0},
        {mode, VK_UP, 0, 0},
        // With no focus.
        {mode, VK_DOWN, -1, mode == view_t::icon_mode ? per_row - 1 : 0},
        {mode, VK_RIGHT, -1, mode == view_t::icon_mode ? 0 : report ? -1 : rows - 1},
        {mode, VK_UP, -1, -1},
        {mode, VK_LEFT, -1, -1},
        {mode, VK_PRIOR, -1, 0},
    };
    for (const key_case_t& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key << " from " << c.from);
      for (item_t* it : v->items) it->selected = 0;
      v->focus_index = v->anchor_index = c.from;
      v->select_first = v->select_last = -1;
      ::SendMessageW(v->hwnd(), WM_KEYDOWN, c.key, key_flags(1, false));
      EXPECT_EQ(v->focus_index, c.to);
      // The selection is compared only when the focus moved to an item; for a key that has nowhere
      // to go, just the focus is checked.
      if (c.to >= 0 && c.to != c.from) {
        EXPECT_EQ(selected_indices(v), std::vector<int>{c.to});
      }
    }
  }
  ASSERT_GE(v->get_w_count(), 1);
  // With no items, Home and End have no first or last item to go to, and the focus must stay at -1
  // rather than become 0.
  run.list({});
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_HOME, key_flags(1, false));
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_END, key_flags(1, false));
  EXPECT_EQ(v->focus_index, -1) << "an empty list selects nothing";
}

TEST(filelist_input_keys, enter_and_ctrl_space_act_on_the_first_press_only_ctrl_a_on_single_presses) {
  app_window_t::inst();
  list_fixture_t f;
  view_t* v = f.run.view();
  v->focus_index = 2;
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_RETURN, key_flags(1, true));
  EXPECT_TRUE(f.run.host.opened.empty()) << "a repeat";
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_RETURN, key_flags(1, false));
  EXPECT_EQ(f.run.host.opened, (std::vector<std::wstring>{L"path <Everything>\\item 2"}));
  v->focus_index = -1;
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_RETURN, key_flags(1, false));
  EXPECT_EQ(f.run.host.opened.size(), 1u) << "no focus, nothing to open";

  // Ctrl is held from here to the end of the test, for Space as well as for A.
  modifier_keys_t ctrl(false, true, false);
  f.select_only({}, 3, 3);
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_SPACE, key_flags(1, false));
  EXPECT_EQ(selected_indices(v), std::vector<int>{3});
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_SPACE, key_flags(1, true));
  EXPECT_EQ(selected_indices(v), std::vector<int>{3}) << "held Space toggles once";
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, VK_SPACE, key_flags(1, false));
  // The second real press turns item 3 off again, which shows that the held message in between
  // changed nothing.
  EXPECT_TRUE(selected_indices(v).empty());

  ::SendMessageW(v->hwnd(), WM_KEYDOWN, 'A', key_flags(2, true));
  EXPECT_TRUE(selected_indices(v).empty()) << "a message counting two repeats";
  ::SendMessageW(v->hwnd(), WM_KEYDOWN, 'A', key_flags(1, true));
  // This message has the was-down bit set and is still accepted: for Ctrl+A the repeat count
  // decides, whereas Enter and Ctrl+Space go by the was-down bit.
  EXPECT_EQ(selected_indices(v), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(v->select_first, 0);
  EXPECT_EQ(v->select_last, 5);
}

TEST(filelist_input_keys, typing_selects_by_name_steps_with_a_repeated_letter_and_starts_over_after_a_pause) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items;
  // The order matters to the cases: names with "a" are at 0, 1 and 3, those with "b" at 2 and 4.
  // Typing "a" again and again therefore goes 0, 1, 3 and wraps round to 0.
  for (const wchar_t* name : {L"Apple", L"avocado", L"banana", L"apricot", L"Blueberry"})
    items.push_back(make_item(name));
  run.list(items);
  struct typed_t {
    const wchar_t* text;
    bool pause_before;
    const wchar_t* focused;
  };
  // After the pause, "a" finds apricot at 3 and not Apple at 0, because a new search goes on from
  // the focused banana at 2. Without the pause, "b" and "l" join to "bl", which banana no longer
  // fits, so the focus moves to Blueberry.
  const struct {
    const char* what;
    std::vector<typed_t> typed;
  } cases[] = {
      {"a prefix, case aside", {{L"av", false, L"avocado"}}},
      {"one letter again steps to the next with it", {{L"a", false, L"Apple"}, {L"a", false, L"avocado"},
                                                     {L"a", false, L"apricot"}, {L"a", false, L"Apple"}}},
      {"a longer text that still fits keeps the item", {{L"ap", false, L"Apple"}, {L"p", false, L"Apple"}}},
      {"a pause starts over", {{L"b", false, L"banana"}, {L"a", true, L"apricot"}}},
      {"without the pause the text grows", {{L"b", false, L"banana"}, {L"l", false, L"Blueberry"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    v->focus_index = -1;
    // Text left from the previous case would be joined to the first letter of this one.
    v->type_ahead.clear();
    for (const typed_t& t : c.typed) {
      // Moves the time of the last letter 1001 ms into the past, which stands for a pause without
      // making the test wait.
      if (t.pause_before) v->type_ahead_time = ::timeGetTime() - 1001;
      for (const wchar_t* ch = t.text; *ch; ++ch) ::SendMessageW(v->hwnd(), WM_CHAR, *ch, 1);
      // Stops the test here on failure, since the focus is used as an index in the next line.
      ASSERT_GE(v->focus_index, 0);
      EXPECT_STREQ(v->items[v->focus_index]->path.disp_name.c_str(), t.focused);
      EXPECT_EQ(selected_indices(v).size(), 1u);
    }
  }
  modifier_keys_t ctrl(false, true, false);
  v->focus_index = -1;
  ::SendMessageW(v->hwnd(), WM_CHAR, L'b', 1);
  EXPECT_EQ(v->focus_index, -1) << "not with Ctrl";
}

// ---- Wheel

// Records the commands the pane receives.
LRESULT CALLBACK record_commands(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // Only notes the command's id, the low word of wParam; the message then goes on to the pane,
  // which still handles it. The vector behind the pointer must live as long as the subclass is
  // installed.
  if (message == WM_COMMAND) reinterpret_cast<std::vector<int>*>(data)->push_back(LOWORD(wparam));
  return ::DefSubclassProc(window, message, wparam, lparam);
}

TEST(filelist_input_wheel, a_turn_against_the_direction_drops_the_rest_and_report_mode_scrolls_three_rows) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(numbered_items(200));
  v->set_mode(view_t::report_mode);
  run.place_view(600, 300);
  // The wheel messages below carry 0 as their position, so it is the real cursor that puts the
  // turn inside or outside the view.
  POINT centre = {300, 150};
  ::ClientToScreen(v->hwnd(), &centre);
  ::SetCursorPos(centre.x, centre.y);
  // A notch is 120 and scrolls 3 rows, upwards as a negative change. With 60 and then -120, the 60
  // is dropped at the turn and the full notch down scrolls 3 rows; had it been kept, -60 would
  // remain and nothing would scroll. -180 scrolls one notch and leaves -60.
  const struct {
    const char* what;
    std::vector<int> deltas;
    int rows_scrolled, rest;
  } cases[] = {
      {"one notch", {120}, -3, 0},
      {"two halves make a notch", {60, 60}, -3, 0},
      {"a half back drops the half", {60, -60}, 0, -60},
      {"down after a half up", {60, -120}, 3, 0},
      {"a notch and a half", {-180}, 3, -60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    v->wheel_rest = 0;
    v->wheel_dir = 0;
    run.pane->v_scroll->set_pos(50, false);
    // Position 50 leaves room for 3 rows either way among 200 items, and the start is read back so
    // that only the difference counts.
    const int start = run.pane->v_scroll->pos;
    for (int d : c.deltas) ::SendMessageW(v->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(d)), 0);
    EXPECT_EQ(run.pane->v_scroll->pos - start, c.rows_scrolled);
    EXPECT_EQ(v->wheel_rest, c.rest);
  }
  POINT outside = {-5, 150};
  ::ClientToScreen(v->hwnd(), &outside);
  ::SetCursorPos(outside.x, outside.y);
  v->wheel_rest = 0;
  v->wheel_dir = 0;
  ::SendMessageW(v->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(v->wheel_rest, 0);
  EXPECT_EQ(v->wheel_dir, 0) << "outside the client area nothing is counted";
}

TEST(filelist_input_wheel, ctrl_wheel_in_icon_mode_asks_the_pane_for_the_next_size_or_count) {
  filelist_run_t run;
  view_t* v = run.view();
  // Declared after the run, so it is destroyed before the pane's window; the subclass is removed
  // at the end of the test for that reason.
  std::vector<int> commands;
  ::SetWindowSubclass(run.pane->hwnd(), record_commands, 7, reinterpret_cast<DWORD_PTR>(&commands));
  POINT centre = {300, 200};
  ::ClientToScreen(v->hwnd(), &centre);
  ::SetCursorPos(centre.x, centre.y);
  modifier_keys_t ctrl(false, true, false);
  // A row has either a size with count -1 or a count with size 0; command 0 means that none is
  // expected, as at the ends of the two lists. Size 100 is not in the list and gives 1008 on a
  // turn up, the same as 32.
  const struct {
    int size, count, delta, command;
  } cases[] = {
      {1024, -1, 120, 0},   {1024, -1, -120, 1015}, {32, -1, 120, 1008},  {32, -1, -120, 0},
      {100, -1, 120, 1008},  // a size not in the list counts as the first
      {256, -1, 120, 1012}, {256, -1, -120, 1010}, {0, 1, 120, 0},       {0, 1, -120, 1025},
      {0, 10, 120, 1018},   {0, 10, -120, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " count " << c.count << " delta " << c.delta);
    // Set anew for each case, because the recorder passes the commands on and the pane may act on
    // them.
    v->mode = view_t::icon_mode;
    v->thumb_size = c.size;
    v->thumb_count = c.count;
    v->wheel_rest = 0;
    v->wheel_dir = 0;
    commands.clear();
    ::SendMessageW(v->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(c.delta)), 0);
    EXPECT_EQ(commands, c.command ? std::vector<int>{c.command} : std::vector<int>{});
  }
  ::RemoveWindowSubclass(run.pane->hwnd(), record_commands, 7);
}

// ---- Drops

TEST(filelist_input_drop, empty_space_targets_the_folder_an_item_itself_and_other_parts_nothing) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(make_item(L"item " + std::to_wstring(i)));
    items.back()->name_width = 50;
  }
  run.list(items);
  v->path.path.assign(L"C:\\t");
  v->set_mode(view_t::report_mode);
  run.place_view(600, 400);
  run.set_metrics(view_t::report_mode, 20, 8, 2);  // R = 24; names reach 3P + 50 + L = 76
  run.pane->v_scroll->pos = 0;
  for (item_t* it : v->items) it->name_width = 50;  // the mode change measured them anew
  RECT name_cell = {};
  // Gives the x where the name column begins, so the points below hold wherever the column lies.
  run.pane->column_window->get_rect(0, &name_cell);
  // Rows are 24 high, so y 36 is in row 1 and y 60 in row 2, while y 240 is far below the 4 items.
  // At 90 pixels from the cell's left the point is past the name's end at 76, and row 0 counts as
  // empty space there.
  const struct {
    const char* what;
    POINT at;
    const wchar_t* target;  // null: no drop
    int highlighted;
  } cases[] = {
      {"the picture", {name_cell.left + 5, 24 + 12}, L"C:\\t\\item 1", 1},
      {"the name", {name_cell.left + 30, 2 * 24 + 12}, L"C:\\t\\item 2", 2},
      {"empty space below", {name_cell.left + 40, 10 * 24}, L"C:\\t", -1},
      {"right of the name", {name_cell.left + 90, 12}, L"C:\\t", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    POINT screen = c.at;
    ::ClientToScreen(v->hwnd(), &screen);
    // The hit test takes screen coordinates and also sets drop_index, the highlighted row, as a
    // side effect; both results are checked.
    path_t* target = v->dt_hit_test(screen.x, screen.y);
    if (!c.target) {
      EXPECT_EQ(target, nullptr);
    } else {
      ASSERT_NE(target, nullptr);
      EXPECT_STREQ(target->path.c_str(), c.target);
    }
    EXPECT_EQ(v->drop_index, c.highlighted);
  }
  // A detail cell of a row is part of the item but takes no drop.
  RECT size_cell = {};
  run.pane->column_window->get_rect(5, &size_cell);
  // An empty rectangle leaves no point to aim at, so the check is made only when the column has a
  // width.
  if (size_cell.right > size_cell.left) {
    POINT screen = {size_cell.left + 2, 12};
    ::ClientToScreen(v->hwnd(), &screen);
    EXPECT_EQ(v->dt_hit_test(screen.x, screen.y), nullptr);
    EXPECT_EQ(v->drop_index, -1);
  }
  v->dt_hit_test(0, 0);
  v->dt_drag_enter(0, 0);
  EXPECT_TRUE(v->drop_over);
  // A highlight is planted by hand, so that the reset done by the drop can be seen.
  v->drop_index = 2;
  v->dt_drop();
  EXPECT_FALSE(v->drop_over);
  EXPECT_EQ(v->drop_index, -1);
}

}  // namespace
}  // namespace g_t::test
