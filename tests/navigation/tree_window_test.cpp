// The folder tree's frame on generated folders: the layout of its view and bars, the open commands with
// and without a point, which clicks the main window's shortcuts may take, and its reinit.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/navigation/tree_support.h"
#include "tests/support/ui_test_support.h"

namespace {

using item_t = g_t::tree_view_t::item_t;

class tree_window : public g_t::test::tree_test_t {
 protected:
  // A current folder among 60 listed ones: rows enough for the vertical bar, a name long enough for
  // the horizontal one.
  void many_rows() {
    folder = make_dirs(L"frame");
    for (int i = 0; i < 60; ++i) make_dirs(L"frame\\folder_" + std::to_wstring(100 + i));
    show(make_dirs(L"frame\\the_current_folder_has_a_long_name"));
    ASSERT_TRUE(open(folder));
  }
  // The shown row that needs the most width, and that width; null and 0 without rows.
  item_t* widest_row(int* px) const {
    item_t* widest = nullptr;
    *px = 0;
    for (item_t* item : view->flat_list) {
      const int w = view->item_extent(item);
      if (w > *px) *px = w, widest = item;
    }
    return widest;
  }
  // What the bars were decided on, for a failure message: the rows, the widest one and the view's size.
  std::string bar_inputs() const {
    int widest_px = 0;
    item_t* widest = widest_row(&widest_px);
    RECT rc;
    ::GetClientRect(view->hwnd(), &rc);
    std::string out = std::to_string(view->flat_list.size()) + " rows of " + std::to_string(view->get_item_height()) +
                      " px in a view of " + std::to_string(rc.right) + " x " + std::to_string(rc.bottom);
    if (!widest) return out;
    std::string name;
    for (const wchar_t* c = widest->path.disp_name.c_str(); *c; ++c) name += *c < 128 ? static_cast<char>(*c) : '?';
    return out + "; widest " + std::to_string(widest_px) + " px: \"" + name + "\" at level " +
           std::to_string(widest->level);
  }
  static RECT in_parent(HWND window) {
    RECT r;
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};  // x, y, width, height
  }
  LRESULT command(int id, POINT screen) {
    return ::SendMessageW(frame->hwnd(), WM_COMMAND, id, MAKELPARAM(screen.x, screen.y));
  }
  POINT screen(POINT client) const {
    ::ClientToScreen(view->hwnd(), &client);
    return client;
  }
  std::wstring folder;
};

TEST_F(tree_window, the_view_and_bars_share_the_frame_as_the_bars_come_and_go) {
  many_rows();
  const int t = frame->v_scrollbar->calc_size();
  // Tall enough for every row whatever the prefix's font makes of a row's height.
  const int all_rows = static_cast<int>(view->flat_list.size() + 4) * view->get_item_height() + 2 * t;
  // Wide enough for every row beside a vertical bar: the tree also lists folders this test does not own
  // (the desktop, the temporary folder, other tests' sandboxes), whose names may be long.
  int widest = 0;
  widest_row(&widest);
  const int all_wide = std::max(1000, widest + 2 * t);
  struct case_t {
    const char* what;
    int w, h;
    bool v, hz;
  } cases[] = {
      {"none", all_wide, all_rows, false, false},
      {"vertical only", all_wide, 300, true, false},
      {"horizontal only", 60, all_rows, false, true},
      {"both", 60, 300, true, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    size_frame(c.w, c.h);
    ASSERT_EQ(frame->v_scrollbar->visible, c.v) << bar_inputs();
    ASSERT_EQ(frame->h_scrollbar->visible, c.hz) << bar_inputs();
    const int vw = c.v ? c.w - t : c.w, vh = c.hz ? c.h - t : c.h;
    const RECT view_rc = in_parent(view->hwnd());
    EXPECT_EQ(view_rc.left, 0);
    EXPECT_EQ(view_rc.top, 0);
    EXPECT_EQ(view_rc.right, vw);
    EXPECT_EQ(view_rc.bottom, vh);
    if (c.v) {
      const RECT bar = in_parent(frame->v_scrollbar->hwnd());
      EXPECT_EQ(bar.left, c.w - t);
      EXPECT_EQ(bar.top, 0);
      EXPECT_EQ(bar.right, t);
      EXPECT_EQ(bar.bottom, vh);
    }
    if (c.hz) {
      const RECT bar = in_parent(frame->h_scrollbar->hwnd());
      EXPECT_EQ(bar.left, 0);
      EXPECT_EQ(bar.top, c.h - t);
      EXPECT_EQ(bar.right, vw);
      EXPECT_EQ(bar.bottom, t);
    }
  }
  // With both bars the corner square is the frame's own black.
  ::RedrawWindow(frame->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  g_t::test::capture_t shot = g_t::test::capture_window(frame->hwnd());
  EXPECT_EQ(shot.at(60 - t / 2, 300 - t / 2), 0u);
}

TEST_F(tree_window, open_commands_open_the_current_item_or_the_row_at_their_point) {
  many_rows();
  item_t* current = view->get_current();
  ASSERT_TRUE(current);
  const std::wstring current_text = current->path.path.c_str();
  size_frame(300, 2400);  // every row shown, with space below them
  const int row = row_of(L"folder_102");
  ASSERT_GE(row, 0);
  const std::wstring row_text = view->disp_list[static_cast<size_t>(row)]->path.path.c_str();
  const POINT no_point = {-32000, -32000};

  EXPECT_EQ(command(4005, no_point), 1);
  EXPECT_EQ(command(4005, screen(label_point(row))), 1);
  RECT rc;
  ::GetClientRect(view->hwnd(), &rc);
  EXPECT_EQ(command(4005, screen({40, rc.bottom - 2})), 0);  // below the rows
  settle();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].opener, "viewer");
  EXPECT_EQ(opened[0].path, current_text);
  EXPECT_EQ(opened[1].opener, "viewer");
  EXPECT_EQ(opened[1].path, row_text);

  // The group's other members: opener, new window or this one, the real path or the item's.
  struct case_t {
    int id;
    const char* opener;
    bool new_window;
  } cases[] = {
      {4001, "path", false},   {4002, "path", true},   {4003, "filer", false},  {4004, "filer", true},
      {4006, "viewer", true},  {4007, "player", false}, {4008, "player", true},  {4011, "path", false},
      {4012, "path", true},    {4013, "filer", false},  {4014, "filer", true},   {4015, "viewer", false},
      {4016, "viewer", true},  {4017, "player", false}, {4018, "player", true},
  };
  host->clones_left = 20;
  for (const case_t& c : cases) {
    opened.clear();
    EXPECT_EQ(command(c.id, no_point), 1) << c.id;
    settle(10);
    ASSERT_EQ(opened.size(), 1u) << c.id;
    EXPECT_EQ(opened[0].opener, c.opener) << c.id;
    EXPECT_EQ(opened[0].window != host.get(), c.new_window) << c.id;
    EXPECT_EQ(opened[0].path, current_text) << c.id;
  }

  // 4009 and 4010 belong to the group but not to the frame.
  opened.clear();
  for (int id : {4009, 4010}) EXPECT_EQ(command(id, screen(label_point(row))), 0) << id;
  settle();
  EXPECT_TRUE(opened.empty());
}

TEST_F(tree_window, click_shortcuts_may_act_outside_the_rows_but_not_on_rows_the_tree_handles_or_its_bars) {
  many_rows();
  size_frame(300, 300);
  ASSERT_TRUE(frame->v_scrollbar->visible);
  view->show_item(text_of(folder + L"\\folder_101").c_str());
  const int row = row_of(L"folder_101");
  ASSERT_GE(row, 0);
  const POINT on_row = label_point(row);
  POINT outside = {400, 10};  // right of the frame, in the view's coordinates
  struct case_t {
    const char* what;
    HWND window;
    UINT message;
    POINT at;
    bool accepted;
  } cases[] = {
      {"left press on a row", view->hwnd(), WM_LBUTTONDOWN, on_row, false},
      {"left double click on a row", view->hwnd(), WM_LBUTTONDBLCLK, on_row, false},
      {"right release on a row", view->hwnd(), WM_RBUTTONUP, on_row, false},
      {"middle press on a row", view->hwnd(), WM_MBUTTONDOWN, on_row, true},
      {"middle double click on a row", view->hwnd(), WM_MBUTTONDBLCLK, on_row, true},
      {"left press on the scroll bar", frame->v_scrollbar->hwnd(), WM_LBUTTONDOWN, {4, 40}, false},
      {"left press outside the frame", view->hwnd(), WM_LBUTTONDOWN, outside, true},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(frame->is_accept_click_shortcut(c.window, c.message, 0, MAKELPARAM(c.at.x, c.at.y)), c.accepted)
        << c.what;
}

TEST_F(tree_window, reinit_runs_the_views_reinit_once_per_reset) {
  many_rows();
  item_t* current = view->get_current();
  current->is_pin = 1;
  frame->reinit();
  EXPECT_EQ(current->is_pin, 0);  // the view's reinit marks the pins anew, and this folder is none
  current->is_pin = 1;
  frame->reinit();
  EXPECT_EQ(current->is_pin, 1);

  frame->reset();
  EXPECT_TRUE(view->flat_list.empty());
  view->desktop->is_pin = 1;
  frame->reinit();
  EXPECT_EQ(view->desktop->is_pin, 0);
}

}  // namespace
