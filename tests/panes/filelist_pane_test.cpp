// The file-list pane and its tool strip: strip rows, slider commands and tooltips, searches, the menu
// table, the commands 1001 to 1078, the layout per mode, the corner between the bars, the status fields,
// the open actions (double clicks too) and the information pass's type names, find data and stop flag.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/app_name.h"
#include "core/base/thread_record.h"
#include "core/threads/para.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/loop_until.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/ui_thread.h"

namespace g_t::test {
namespace {

// Sent as the lParam of an open command that has no screen point; the command then opens the
// focused item. Both numbers fit the signed 16-bit halves of an LPARAM.
constexpr LPARAM no_point = MAKELPARAM(-32000, -32000);

// Gives each test a fresh pane in its own filelist_run_t. `pane` and `view` are borrowed from
// `run`, so they are valid only until TearDown resets it. `failures` counts the loop's failure
// notices, and tests that expect an operation to fail compare it with the value they saved before.
class filelist_pane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prepare_ui_thread(); }
  void SetUp() override {
    // Installed before the pane is created, so failures during its construction count too. The
    // lambda holds `this`, so TearDown has to replace it before the fixture goes away.
    set_loop_failure_notice([this](const wchar_t*) { ++failures; });
    run = std::make_unique<filelist_run_t>();
    pane = run->pane.get();
    view = run->view();
  }
  void TearDown() override {
    // The condition is never true, so this spends the full 50 ms in the loop and lets operations
    // still under way finish while the pane exists.
    run_until([] { return false; }, 50);
    // Reset before the notice is replaced, so a failure during the pane's destruction still
    // reaches a live fixture.
    run.reset();
    set_loop_failure_notice([](const wchar_t*) {});
  }

  static bool run_until(const std::function<bool()>& done, DWORD ms = 10000) { return loop_until(done, ms); }

  // Sends the command synchronously with the host's window index current and returns the handler's
  // answer. In these tests 1 means handled, and 0 means an unknown command or an open that found
  // no item.
  LRESULT command(int id, LPARAM lparam = 0) {
    wid_scope_t scope(run->host.get_id());
    return ::SendMessageW(pane->hwnd(), WM_COMMAND, static_cast<WPARAM>(id), lparam);
  }
  int menu_state(int id) { return pane->menubar->get_pm_item(id)->state; }
  int strip_state(int id) { return pane->tool_window->get_tl_item(id)->state; }
  // The items are handed over to the list and not released here. Tests that keep items out of a
  // list release them themselves.
  void list_names(const std::vector<std::wstring>& names) {
    std::vector<item_t*> items;
    for (const std::wstring& name : names) items.push_back(make_item(name));
    run->list(items);
  }
  // Asks for the slider tooltip at a position: the position travels in wParam and the buffer to
  // fill in lParam. The buffer starts empty, so a message nobody answers gives an empty string.
  std::wstring tip(int position) {
    wchar_t text[512] = L"";
    ::SendMessageW(pane->tool_window->hwnd(), filelist_tool_window_t::slider_tip_message, position,
                   reinterpret_cast<LPARAM>(text));
    return text;
  }

  std::unique_ptr<filelist_run_t> run;
  filelist_window_t* pane = nullptr;
  filelist_view_t* view = nullptr;
  int failures = 0;
};

// Gives the child's window rectangle in the parent's client coordinates. GetWindowRect answers in
// screen coordinates, and mapping two points converts both corners at once.
RECT rect_in(HWND parent, HWND child) {
  RECT rc;
  ::GetWindowRect(child, &rc);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rc), 2);
  return rc;
}

// A point on the name of item i in list mode, in the view's client coordinates.
POINT name_point(filelist_view_t* view, int i) {
  const RECT cell = view->get_item_rect(i);
  // Half the cell height plus 4 pixels is added to the left edge to get onto the name. A cell from
  // (0, 40) to (300, 60) gives x = 0 + 4 + 10 = 14 and y = 50.
  return {cell.left + 4 + (cell.bottom - cell.top) / 2, (cell.top + cell.bottom) / 2};
}

// Holds the right Ctrl key down in the thread's key state; the left one and the generic code stay up.
class right_ctrl_t {
 public:
  // Changes only the calling thread's key table, which GetKeyState reads, so it has to run on the
  // thread that handles the click.
  right_ctrl_t() {
    ::GetKeyboardState(saved_);
    BYTE keys[256];
    std::copy(std::begin(saved_), std::end(saved_), keys);
    // The generic code is cleared as well, so a handler that looked only at VK_CONTROL would see
    // no Ctrl at all.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0;
    // The high bit, 0x80, marks a key as down.
    keys[VK_RCONTROL] = 0x80;
    ::SetKeyboardState(keys);
  }
  // Puts the whole saved table back, including keys that were down before.
  ~right_ctrl_t() { ::SetKeyboardState(saved_); }
  right_ctrl_t(const right_ctrl_t&) = delete;
  right_ctrl_t& operator=(const right_ctrl_t&) = delete;

 private:
  BYTE saved_[256];
};

// A main window that records, in order, its opens and its showing with the window index current then.
struct recording_host_t : filelist_host_t {
  void open_path_async(const path_t& path) override {
    // g_wid is read at the moment of the call, so the text shows which window index the caller had
    // set, as in "open C:\t\c.txt in 3".
    events.push_back(L"open " + std::wstring(path.path.c_str()) + L" in " + std::to_wstring(g_wid));
  }
  void show_window() override { events.push_back(L"show in " + std::to_wstring(g_wid)); }
  std::vector<std::wstring> events;
};

// --- Tool strip

TEST_F(filelist_pane, strip_takes_a_second_row_one_pixel_below_the_width_of_all_its_parts) {
  filelist_tool_window_t* strip = pane->tool_window.get();
  const SIZE modes = strip->toolbar3->calc_size(), searches = strip->toolbar4->calc_size();
  // The narrowest width that still holds one row: slider, mode buttons, 100 pixels for the search
  // box and the search buttons. One pixel less puts the mode buttons' height on top of the search
  // row's.
  const int exact = strip->slider_width + modes.cx + 100 + searches.cx;
  EXPECT_EQ(strip->calc_height(exact), searches.cy);
  EXPECT_EQ(strip->calc_height(exact - 1), searches.cy + modes.cy);

  ::MoveWindow(strip->hwnd(), 0, 0, exact, strip->calc_height(exact), TRUE);
  // In one row the search box starts right after the slider and the mode buttons.
  EXPECT_EQ(rect_in(strip->hwnd(), strip->search_box).left, strip->slider_width + modes.cx);
  ::MoveWindow(strip->hwnd(), 0, 0, exact - 1, strip->calc_height(exact - 1), TRUE);
  const RECT box = rect_in(strip->hwnd(), strip->search_box), bar = rect_in(strip->hwnd(), strip->toolbar4->hwnd());
  EXPECT_EQ(box.left, 0);
  // At least, not exactly, the first row's height: the box may sit a little lower inside its row,
  // while the search buttons must start right at it.
  EXPECT_GE(box.top, modes.cy);
  EXPECT_EQ(bar.right, exact - 1);
  EXPECT_EQ(bar.top, modes.cy);
}

// With toggle 1033 on, a position stands for a count, 10 - position: 9 gives 1 item and 0 gives
// 10. With it off, the position indexes the size table: 4 gives 256 and 9 gives 1024.
TEST_F(filelist_pane, slider_sends_a_count_or_a_size_and_names_it_in_its_tooltip) {
  struct case_t {
    bool relative;
    int position;
    // A count of -1 is what the view holds while a pixel size rules. A size of -1 only tells the
    // loop to skip the size check.
    int count, size;  // what the view shows afterwards
    const wchar_t* tip;
  } cases[] = {
      {true, 9, 1, -1, L"1 item "}, {true, 0, 10, -1, L"10 items"},
      {false, 9, -1, 1024, L"1024 px"}, {false, 4, -1, 256, L"256 px"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relative << " " << c.position);
    // The toggle's state is written directly, so the view's mode does not change here; only the
    // meaning of the slider position does.
    pane->tool_window->get_tl_item(1033)->state = c.relative ? 1 : 0;
    EXPECT_EQ(tip(c.position), c.tip);
    wid_scope_t scope(run->host.get_id());
    // The view is checked right after the call without running the loop, so the slider has to
    // deliver its change synchronously.
    pane->tool_window->trackbar->set_pos(c.position, true, true);
    EXPECT_EQ(view->thumb_count, c.count);
    if (c.size > 0) {
      EXPECT_EQ(view->thumb_size, c.size);
    }
  }
}

TEST_F(filelist_pane, slider_follows_the_view_size_in_icon_mode) {
  struct case_t {
    int size, count, position;
  } cases[] = {{200, -1, 4}, {256, -1, 4}, {32, -1, 0}, {33, -1, 1}, {1024, -1, 9}, {2000, -1, 0}, {256, 3, 7}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.count);
    view->set_thumb_size(c.size);
    // Set after the size, so a case with a count ends with the count in force.
    if (c.count != -1) view->set_thumb_count(c.count);
    // The view was changed directly and not by a command, so the pane has to be told to refresh
    // the slider and the toggle.
    pane->update_ui();
    EXPECT_EQ(pane->tool_window->trackbar->pos, c.position);
    EXPECT_EQ(strip_state(1033), c.count != -1 ? 1 : 0);
  }
}

TEST_F(filelist_pane, search_selects_the_next_or_previous_name_holding_the_text_in_any_case) {
  list_names({L"alpha.txt", L"Beta.JPG", L"gamma", L"my beta", L"delta"});
  struct case_t {
    int focus;
    const wchar_t* text;
    bool backward;
    int expected;
  } cases[] = {
      {-1, L"BETA", false, 1}, {1, L"beta", false, 3}, {3, L"beta", false, 1},  // wraps to the start
      {-1, L"beta", true, 3},  {1, L"beta", true, 3},  {4, L"ALPHA", true, 0},
      {0, L"zzz", false, 0},   {2, L"", false, 2},     {0, L"ga\r\nmm", false, 2},  // line breaks dropped
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.focus << " " << (c.backward ? "back" : "forward"));
    view->focus_index = c.focus;
    ::SetWindowTextW(pane->tool_window->search_box, c.text);
    command(c.backward ? 1048 : 1047);
    EXPECT_EQ(view->focus_index, c.expected);
  }
}

TEST_F(filelist_pane, enter_in_the_search_box_opens_an_everything_search_with_slashes) {
  HWND box = pane->tool_window->search_box;
  ::SetWindowTextW(box, L"music\\live");
  EXPECT_EQ(::SendMessageW(box, WM_CHAR, L'\n', 0), 0);  // Ctrl+Enter inserts nothing
  {
    // The key goes straight to the box and not through command(), so the window index is set here.
    wid_scope_t scope(run->host.get_id());
    ::SendMessageW(box, WM_KEYDOWN, VK_RETURN, 1);
  }
  // The open runs asynchronously, so the result is awaited; the assertion also guards the access
  // to opened[0] below.
  ASSERT_TRUE(run_until([&] { return !run->host.opened.empty(); }));
  const std::wstring opened = run->host.opened[0];
  EXPECT_EQ(opened.find(L"filer "), 0u) << opened;
  // The backslash typed as "music\live" must arrive as a slash in the opened search.
  EXPECT_NE(opened.find(L"music/live"), std::wstring::npos) << opened;
  // An empty box searches nothing.
  ::SetWindowTextW(box, L"");
  command(1049);
  // An unwanted open would also arrive late, so the loop runs for 100 ms before the count is
  // checked.
  run_until([] { return false; }, 100);
  EXPECT_EQ(run->host.opened.size(), 1u);
}

// --- Menus

TEST_F(filelist_pane, menus_hold_their_rows_in_order) {
  struct row_t {
    std::wstring text;
    int id, image;
  };
  // Copies out only the compared fields of each row. A separator shows up as an empty text with id
  // and image -1.
  auto rows_of = [](const popupmenu_t* menu) {
    std::vector<row_t> rows;
    for (const popupmenu_t::item_t& item : menu->items) rows.push_back({item.text, item.id, item.image});
    return rows;
  };
  std::vector<row_t> sizes;
  // The ten sizes take the ids 1007 to 1016 in table order.
  for (int p = 0; p < 10; ++p) sizes.push_back({std::to_wstring(filelist_tool_window_t::sizes[p]) + L" px", 1007 + p, -1});
  sizes.push_back({L"", -1, -1});
  // The counts run downwards while their ids rise: 1027 - 10 = 1017 for "10 items", up to 1027 - 1
  // = 1026 for "1 item".
  for (int n = 10; n >= 1; --n) sizes.push_back({std::to_wstring(n) + (n == 1 ? L" item" : L" items"), 1027 - n, -1});
  const std::vector<std::pair<std::wstring, std::vector<row_t>>> expected = {
      {L"メイン", {}},
      {L"編集", {{L"元に戻す", 1061, 4}, {L"やり直し", 1062, 5}, {L"", -1, -1}, {L"切り取り", 1004, -1},
                 {L"コピー", 1005, -1}, {L"貼り付け", 1006, -1}}},
      {L"移動", {{L"上へ", 1029, 8}, {L"戻る", 1028, 6}, {L"進む", 1027, 7}}},
      {L"表示", {{L"アイコン表示", 1030, 37}, {L"アイコンサイズ", 0, -1}, {L"リスト表示", 1031, 29},
                 {L"詳細表示", 1032, 30}, {L"", -1, -1}, {L"フルスクリーン", 1060, 16}}},
      {L"モード", {{L"ファイラモード", 1001, 51}, {L"ビューアモード", 1002, 27}, {L"プレイヤーモード", 1003, 28},
                   {L"", -1, -1}}},
  };
  ASSERT_EQ(pane->menubar->items.size(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(pane->menubar->items[m].title, expected[m].first);
    const std::vector<row_t> rows = rows_of(pane->menubar->items[m].pm);
    // Stops the test on a different length, since the loop below indexes both lists by the same i.
    ASSERT_EQ(rows.size(), expected[m].second.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text, expected[m].second[i].text) << i;
      EXPECT_EQ(rows[i].id, expected[m].second[i].id) << i;
      EXPECT_EQ(rows[i].image, expected[m].second[i].image) << i;
    }
  }
  // The second row of the 表示 menu, which has id 0 and only opens this submenu. Its images are not
  // compared.
  const popupmenu_t* icon_sizes = pane->menubar->items[3].pm->items[1].sub;
  ASSERT_NE(icon_sizes, nullptr);
  const std::vector<row_t> rows = rows_of(icon_sizes);
  ASSERT_EQ(rows.size(), sizes.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].text, sizes[i].text) << i;
    EXPECT_EQ(rows[i].id, sizes[i].id) << i;
  }
  // get_pm_item must find rows inside the submenu by id; the size command checks depend on that.
  EXPECT_EQ(pane->menubar->get_pm_item(1017)->text, L"10 items");
  EXPECT_EQ(pane->menubar->get_pm_item(1026)->text, L"1 item");
}

// --- Commands

TEST_F(filelist_pane, layout_commands_switch_only_to_a_layout_not_yet_shown) {
  struct case_t {
    int command, from, to;
  } cases[] = {{1060, 0, 1}, {1060, 1, 0}, {1060, 2, 1}, {1060, 5, 0}, {1002, 1, 3}, {1002, 0, 2},
               {1002, 2, 2}, {1002, 3, 3}, {1001, 0, 0}, {1001, 1, 1}, {1001, 3, 1}, {1001, 4, 0},
               {1003, 0, 4}, {1003, 3, 5}, {1003, 5, 5}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " from " << c.from);
    run->host.layout = c.from;
    // The counter shows whether the host was really asked to change: a command for the layout
    // already shown must answer 1 and still leave it at 0.
    run->host.layout_changes = 0;
    EXPECT_EQ(command(c.command), 1);
    EXPECT_EQ(run->host.layout, c.to);
    EXPECT_EQ(run->host.layout_changes, c.from == c.to ? 0 : 1);
    // The menu row is checked in every layout except 0, but the strip button only in layout 1, so
    // the two differ for 2 to 5.
    EXPECT_EQ(menu_state(1060), c.to != 0 ? 1 : 0);
    EXPECT_EQ(strip_state(1060), c.to == 1 ? 1 : 0);
  }
}

TEST_F(filelist_pane, size_commands_set_sizes_and_counts_and_check_their_menu_row) {
  for (int id = 1007; id <= 1026; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(command(id), 1);
    if (id <= 1016) {
      EXPECT_EQ(view->thumb_count, -1);
      EXPECT_EQ(view->thumb_size, filelist_tool_window_t::sizes[id - 1007]);
    } else {
      EXPECT_EQ(view->thumb_count, 1027 - id);
    }
    // The ids run without a reset between them, so each command must also clear the row that the
    // one before it checked.
    for (int other = 1007; other <= 1026; ++other) EXPECT_EQ(menu_state(other), other == id ? 1 : 0) << other;
  }
}

TEST_F(filelist_pane, relative_toggle_swaps_the_last_size_and_count_and_brings_icons_back) {
  pane->set_thumb_count(4);
  // Set after the count, so the pane starts with a pixel size in force while it still remembers
  // the count 4. The first toggle below therefore brings back the count and the second one the
  // size.
  pane->set_thumb_size(128);
  // Leaving icon mode first shows that the toggle does two things: it swaps size and count, and it
  // returns to icon mode. The second toggle does the same from report mode.
  command(1031);  // list mode
  ASSERT_EQ(view->mode, filelist_view_t::list_mode);
  EXPECT_EQ(command(1033), 1);
  EXPECT_EQ(view->mode, filelist_view_t::icon_mode);
  EXPECT_EQ(view->thumb_count, 4);
  EXPECT_EQ(strip_state(1033), 1);
  command(1032);  // report mode
  EXPECT_EQ(command(1033), 1);
  EXPECT_EQ(view->mode, filelist_view_t::icon_mode);
  EXPECT_EQ(view->thumb_count, -1);
  EXPECT_EQ(view->thumb_size, 128);
  EXPECT_EQ(strip_state(1033), 0);
  EXPECT_EQ(menu_state(1030), 1);
  EXPECT_EQ(strip_state(1030), 1);
  EXPECT_EQ(strip_state(1031), 0);
}

TEST_F(filelist_pane, checks_follow_every_command_and_an_unknown_one_returns_zero) {
  // Writing the field skips set_mode, so the menu check is stale until the next command. Even a
  // command that is not handled, answering 0, has to refresh the checks.
  view->mode = filelist_view_t::list_mode;  // changed behind the pane's back
  EXPECT_EQ(menu_state(1031), 0);
  EXPECT_EQ(command(1099), 0);
  EXPECT_EQ(command(1050), 0);
  EXPECT_EQ(menu_state(1031), 1);
  EXPECT_EQ(strip_state(1031), 1);
  EXPECT_EQ(menu_state(1030), 0);
}

TEST_F(filelist_pane, open_commands_take_a_screen_point_or_none) {
  // name_point relies on the cells of list mode.
  view->set_mode(filelist_view_t::list_mode);
  list_names({L"a.txt", L"b.txt", L"c.txt"});
  view->focus_index = 1;
  EXPECT_EQ(command(1051, no_point), 1);
  ASSERT_TRUE(run_until([&] { return run->host.opened.size() == 1; }));
  // The host's record starts with the kind of open: "path" for command 1051 here, "filer" for 1053
  // below.
  EXPECT_EQ(run->host.opened[0], L"path C:\\t\\b.txt");

  // Far below the last item: no item part there, nothing opens.
  RECT client;
  ::GetClientRect(view->hwnd(), &client);
  // Five pixels in from the view's bottom right corner, converted to screen coordinates as the
  // command expects.
  POINT empty = {client.right - 5, client.bottom - 5};
  ::ClientToScreen(view->hwnd(), &empty);
  EXPECT_EQ(command(1051, MAKELPARAM(empty.x, empty.y)), 0);

  POINT on_item = name_point(view, 2);
  ::ClientToScreen(view->hwnd(), &on_item);
  // The click there selects the item through the view's input handling; the command opens the item
  // focused afterwards.
  EXPECT_EQ(command(1053, MAKELPARAM(on_item.x, on_item.y)), 1);
  ASSERT_TRUE(run_until([&] { return run->host.opened.size() == 2; }));
  EXPECT_EQ(run->host.opened[1], L"filer " + std::wstring(view->items[static_cast<size_t>(view->focus_index)]->path.path.c_str()));
}

TEST_F(filelist_pane, a_double_click_opens_here_and_with_the_right_ctrl_in_a_clone_that_is_then_shown) {
  view->set_mode(filelist_view_t::list_mode);
  list_names({L"a.txt", L"b.txt", L"c.txt"});
  struct case_t {
    const char* what;
    bool right_ctrl, has_clone;
    int item;
    // "in 3" is the clone's window index: both its open and its showing must run with that index
    // current, the open first.
    std::vector<std::wstring> here, there;  // what this window and the clone were asked, in order
  } cases[] = {
      {"plain", false, true, 1, {L"path C:\\t\\b.txt"}, {}},
      {"right Ctrl", true, true, 2, {}, {L"open C:\\t\\c.txt in 3", L"show in 3"}},
      {"right Ctrl without a clone", true, false, 0, {}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case. The host gets only a pointer to it, which is why the pointer
    // is cleared before the case ends.
    recording_host_t clone;
    clone.id = 3;
    run->host.opened.clear();
    run->host.shown = 0;
    run->host.clone_target = c.has_clone ? &clone : nullptr;
    const int failures_before = failures;
    const POINT p = name_point(view, c.item);
    {
      // The key is held only while the click is handled and is restored at the end of this block,
      // before the loop runs. An operation that read the key later would no longer see it.
      std::unique_ptr<right_ctrl_t> keys(c.right_ctrl ? new right_ctrl_t : nullptr);
      wid_scope_t scope(run->host.get_id());
      ::SendMessageW(view->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      ::SendMessageW(view->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // Without a clone there is no event to wait for, so the failure notice is the sign that the
    // operation ran and gave up.
    if (!c.has_clone) {
      EXPECT_TRUE(run_until([&] { return failures > failures_before; }, 2000)) << "the operation fails";
    }
    // Waits for as many records as the case expects in both windows together. A case that expects
    // none passes at once, its failure having been awaited above.
    run_until([&] { return run->host.opened.size() + clone.events.size() >= c.here.size() + c.there.size(); }, 2000);
    EXPECT_EQ(run->host.opened, c.here);
    EXPECT_EQ(clone.events, c.there);
    EXPECT_EQ(run->host.shown, 0);
    run->host.clone_target = nullptr;
  }
}

TEST_F(filelist_pane, external_commands_run_only_with_the_focus_on_the_view) {
  list_names({L"a.txt"});
  ::SetFocus(pane->tool_window->search_box);
  EXPECT_FALSE(pane->exec_command(0));
  ::SetFocus(view->hwnd());
  // SetFocus can fail without a visible sign, so the focus is confirmed before the result below is
  // taken to depend on it.
  ASSERT_EQ(::GetFocus(), view->hwnd());
  EXPECT_TRUE(pane->exec_command(0));  // nothing selected: nothing runs
}

TEST_F(filelist_pane, search_in_playlist_needs_an_item_with_a_playlist_node) {
  // The test keeps the node's first reference until its last line, so the node outlives every list
  // that refers to it.
  pl_item_t* node = new pl_item_t();
  item_t* entry = make_item(L"entry");
  entry->path.is_pl_item = 1;
  entry->path.pl_item = node;
  node->ref_count.fetch_add(1);  // the path's own reference
  list_names({L"a.txt"});
  std::vector<item_t*> items = {make_item(L"plain"), entry};
  run->list(items);
  struct case_t {
    int focus;
    bool found;
  } cases[] = {{-1, false}, {2, false}, {0, false}, {1, true}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.focus);
    run->host.searched = nullptr;
    view->focus_index = c.focus;
    const uint32_t before = node->ref_count.load();
    EXPECT_EQ(command(1078), 1);
    EXPECT_EQ(run->host.searched, c.found ? node : nullptr);
    // Any reference taken for the search must be given back, or the node would never be freed.
    EXPECT_EQ(node->ref_count.load(), before);
  }
  // Emptying the list drops the entry, and the reference its path holds, before the test releases
  // its own.
  run->list({});
  node->release();
}

// --- Layout

TEST_F(filelist_pane, parts_are_placed_for_each_mode_and_bar_visibility) {
  // The view shows and hides the bars itself as its contents need: many items in a small pane need
  // both in list and report mode, few in a large one none.
  std::vector<std::wstring> names;
  for (int i = 0; i < 400; ++i) names.push_back(L"a rather long item name number " + std::to_wstring(i));
  list_names(names);
  const SIZE sizes[] = {{900, 700}, {260, 200}};
  for (int mode = 0; mode < 3; ++mode) {
    for (const SIZE& size : sizes) {
      const int W = size.cx, H = size.cy;
      view->set_mode(static_cast<filelist_view_t::mode_t>(mode));
      ::SetWindowPos(pane->hwnd(), nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_NOACTIVATE);
      pane->layout();
      // Read after layout(), since the bars shown depend on the mode, the size and the contents.
      // The expected rectangles follow from what is actually visible.
      const bool v = pane->v_scroll->visible, h = pane->h_scroll->visible;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " " << W << " x " << H << " v " << v << " h " << h);
      // T and A are the heights of the tool strip and the address bar. T depends on the width, as
      // the strip takes a second row in a narrow pane.
      const int T = pane->tool_window->calc_height(W), A = pane->address_window->get_height();
      const int V = pane->v_scroll->calc_size(), S = pane->h_scroll->calc_size();
      const int K = mode == 2 ? pane->column_window->get_height() : 0;
      // The side of the corner square, which is left free only when both bars show: the vertical
      // bar then stops S above the bottom and the horizontal one S before the right edge.
      const int C = v && h ? S : 0;
      const int narrow = v ? W - V : W;
      RECT expected_view;
      // Mode 0 gives up room only to the vertical bar, mode 1 only to the horizontal one and mode
      // 2 to both. At 260 x 200 in mode 2 with both bars, the view ends at 260 - V and 200 - S.
      if (mode == 0) expected_view = {0, T + A + K, narrow, H};
      else if (mode == 1) expected_view = {0, T + A + K, W, h ? H - S : H};
      else expected_view = {0, T + A + K, narrow, h ? H - S : H};
      const RECT got = rect_in(pane->hwnd(), view->hwnd());
      EXPECT_EQ(got.left, expected_view.left);
      EXPECT_EQ(got.top, expected_view.top);
      EXPECT_EQ(got.right, expected_view.right);
      EXPECT_EQ(got.bottom, expected_view.bottom);
      EXPECT_EQ(rect_in(pane->hwnd(), pane->tool_window->hwnd()).bottom, T);
      EXPECT_EQ(rect_in(pane->hwnd(), pane->address_window->hwnd()).bottom, T + A);
      if (v) {
        EXPECT_EQ(rect_in(pane->hwnd(), pane->v_scroll->hwnd()).bottom, H - C);
      }
      if (h) {
        EXPECT_EQ(rect_in(pane->hwnd(), pane->h_scroll->hwnd()).right, W - C);
      }
      // IsWindowVisible also needs every ancestor to be visible, so this holds only while the
      // pane's frame is on show.
      EXPECT_EQ(::IsWindowVisible(pane->column_window->hwnd()) != FALSE, mode == 2);
    }
  }
}

TEST_F(filelist_pane, the_corner_between_the_bars_is_black_only_while_both_show) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 400; ++i) names.push_back(L"a rather long item name number " + std::to_wstring(i));
  list_names(names);
  // The test reads pixels off the screen, so the frame is raised above other windows first.
  HWND frame = run->host.get_handle();
  ::SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The view decides which bars it needs. Each case covers the square the one before left black, so a
  // black square that outlived its bars would show.
  struct case_t {
    filelist_view_t::mode_t mode;
    bool v, h;  // the bars the view shows there
  } cases[] = {{filelist_view_t::report_mode, true, true}, {filelist_view_t::icon_mode, true, false},
               {filelist_view_t::report_mode, true, true}, {filelist_view_t::list_mode, false, true}};
  const int W = 260, H = 200;
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    view->set_mode(c.mode);
    ::SetWindowPos(pane->hwnd(), nullptr, 0, 0, W, H, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pane->layout();
    ASSERT_EQ(pane->v_scroll->visible, c.v);
    ASSERT_EQ(pane->h_scroll->visible, c.h);
    // The corner square, and a ring one pixel wider around it, on the screen.
    RECT corner = {W - pane->v_scroll->calc_size(), H - pane->h_scroll->calc_size(), W, H};
    ::MapWindowPoints(pane->hwnd(), nullptr, reinterpret_cast<POINT*>(&corner), 2);
    // One pixel is added on the left and top only, so column 0 and row 0 of the capture are the
    // ring and the rest is the square itself.
    const RECT around = {corner.left - 1, corner.top - 1, corner.right, corner.bottom};
    // Blacks in the square and on the ring's left and top edges.
    auto blacks = [&] {
      const capture_t shot = capture_screen(around);
      int inside = 0, ring = 0;
      for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
          if (shot.at(x, y) == 0) ++(x == 0 || y == 0 ? ring : inside);
      return std::make_pair(inside, ring);
    };
    // The pixel count of the whole square: with bars 17 pixels thick, 17 * 17 = 289.
    const int square = (corner.right - corner.left) * (corner.bottom - corner.top);
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    if (c.v && c.h) {
      EXPECT_TRUE(run_until([&] { return blacks().first == square; }, 5000)) << blacks().first << " of " << square;
      // If black ran on under one whole edge, the ring would hold at least a side's length of
      // black pixels. A smaller number is tolerated, since the neighbouring bars may have dark
      // pixels of their own.
      EXPECT_LT(blacks().second, corner.right - corner.left) << "the square stops at the bars";
    } else {
      // Less than half, not zero: whatever now covers the square may contain some black pixels.
      EXPECT_TRUE(run_until([&] { return blacks().first < square / 2; }, 5000)) << blacks().first << " of " << square;
    }
  }
}

TEST_F(filelist_pane, status_fields_keep_a_right_field_of_200_pixels_at_96_dpi) {
  struct case_t {
    // The right field scales with the DPI: 200 * 144 / 96 = 300, which leaves 900 - 300 = 600 for
    // the left one.
    int dpi, right;
  } cases[] = {{96, 200}, {144, 300}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.dpi);
    pane->change_dpi(c.dpi);
    ::SetWindowPos(pane->statusbar->hwnd(), nullptr, 0, 0, 900, 24, SWP_NOZORDER | SWP_NOACTIVATE);
    // The field widths are worked out in layout(), so it has to run after both the DPI and the
    // bar's width have changed.
    pane->layout();
    ASSERT_EQ(pane->statusbar->panes.size(), 2u);
    EXPECT_EQ(pane->statusbar->panes[1].width, c.right);
    EXPECT_EQ(pane->statusbar->panes[0].width, 900 - c.right);
  }
}

// --- Open actions

TEST_F(filelist_pane, an_open_runs_in_its_target_window_and_keeps_its_own_paths) {
  list_names({L"a.txt", L"b.txt"});
  filelist_host_t other;
  other.id = 3;
  struct case_t {
    bool new_window;
    pane_host_t* clone;
    int wid;  // -1: nothing opens
  } cases[] = {{false, nullptr, 0}, {true, &other, 3}, {true, nullptr, -1}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.wid);
    // Listed anew for each case, because the case before replaced the items.
    run->list({make_item(L"a.txt"), make_item(L"b.txt")});
    view->focus_index = 1;
    run->host.clone_target = c.clone;
    // Manual-reset and unset at first, so the operation stays held until the items below have been
    // replaced.
    HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Shared between the test and the action, which may outlive this block. The action captures by
    // value for the same reason.
    auto seen = std::make_shared<std::vector<std::wstring>>();
    auto ran_in = std::make_shared<int>(-1);
    const int failures_before = failures;
    {
      wid_scope_t scope(run->host.get_id());
      view->open_any(false, 0, 0, c.new_window, false, false, [gate, seen, ran_in](pane_host_t* target, path_t** paths, int count) {
        *ran_in = g_wid;
        EXPECT_EQ(target->get_id(), g_wid);
        a_wait([gate] { ::WaitForSingleObject(gate, 10000); });  // holds the operation past its creator
        // The paths are read only after the gate opens, when the list already holds other.txt.
        // They are right only if the operation kept its own copies.
        for (int i = 0; i < count; ++i) seen->push_back(paths[i]->path.c_str());
      });
    }
    // Taken after the scope has ended. The operation switches to its target's index whenever it
    // runs and must leave this one as it was.
    const int outside = g_wid;
    run->list({make_item(L"other.txt")});  // the items the open was made from are gone
    ::SetEvent(gate);
    if (c.wid >= 0) {
      ASSERT_TRUE(run_until([&] { return !seen->empty(); }));
      EXPECT_EQ(*ran_in, c.wid);
      EXPECT_EQ((*seen)[0], L"C:\\t\\b.txt");
    } else {
      EXPECT_TRUE(run_until([&] { return failures > failures_before; }, 2000));
      EXPECT_EQ(*ran_in, -1);
    }
    EXPECT_EQ(g_wid, outside);
    // Gives the operation time to end before the event it waits on is closed.
    run_until([] { return false; }, 50);
    ::CloseHandle(gate);
  }
}

// --- Information pass

TEST_F(filelist_pane, information_pass_names_types_and_reads_find_data) {
  sandbox_t box("filelist_pane_info");
  std::wstring dir = box.dir();
  // Drops the four characters of the long-path prefix, and the next line the trailing backslashes,
  // so the names joined below have exactly one separator.
  if (dir.rfind(L"\\\\?\\", 0) == 0) dir = dir.substr(4);
  while (!dir.empty() && dir.back() == L'\\') dir.pop_back();
  ::CreateDirectoryW((dir + L"\\sub").c_str(), nullptr);
  for (const wchar_t* name : {L"noext", L"song.mp3"}) {
    HANDLE f = ::CreateFileW((dir + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(f, "12345", 5, &written, nullptr);
    ::CloseHandle(f);
  }
  filesys_t* fs = filesys_t::inst();
  path_t folder, sub, noext, song;
  ASSERT_TRUE(fs->make_path(folder, dir.c_str()));
  ASSERT_TRUE(fs->make_path(sub, (dir + L"\\sub").c_str()));
  ASSERT_TRUE(fs->make_path(noext, (dir + L"\\noext").c_str()));
  ASSERT_TRUE(fs->make_path(song, (dir + L"\\song.mp3").c_str()));
  // A playlist entry has no file name of its own here: its path points to a node, and the type
  // must come from the node's path, song.mp3.
  pl_item_t* node = new pl_item_t();
  node->path = song;
  node->is_path_assign = 1;
  path_t entry;
  entry.is_pl_item = 1;
  entry.pl_item = node;
  // Counts the reference held by `entry`; the node's first one stays with the test.
  node->ref_count.fetch_add(1);
  struct case_t {
    const char* what;
    path_t* path;
    const wchar_t* type;
  } cases[] = {{"folder", &sub, ui_text(L"フォルダ")}, {"no extension", &noext, L""}, {"file", &song, L"mp3"},
               {"playlist entry", &entry, L"mp3"}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    path_wstring_t type;
    // Starts with old text, so the case without an extension passes only if the function really
    // clears the string.
    type.assign(L"stale");
    collect_type_name(c.path, &type);
    EXPECT_EQ(std::wstring(type.c_str()), c.type) << c.path->path.c_str() << " " << c.path->attributes;
  }

  // Known times: only the type name is looked up.
  item_t* item = make_item(L"song.mp3");
  item->path = song;
  info_entry_t known{item, 0};
  // With this flag the shell folder is not needed, so a null one is passed below, and size and
  // time must keep their initial zeros.
  known.type_only = 1;
  known.path = song;
  load_info_entry(known, nullptr);
  EXPECT_EQ(std::wstring(known.info.type_name.c_str()), L"mp3");
  EXPECT_EQ(known.info.size, 0u);
  EXPECT_EQ(known.info.written, 0u);

  // Unknown times: the find data from the shell folder.
  com_ptr_t<IShellFolder> shell_folder = fs->bind_sf_real(&folder);
  ASSERT_TRUE(shell_folder);
  info_entry_t fresh{item, 0};
  fresh.path = song;
  load_info_entry(fresh, shell_folder.get());
  WIN32_FILE_ATTRIBUTE_DATA data;
  // Reads the same file by another route, so the shell folder's find data is compared with an
  // independent answer.
  ASSERT_TRUE(::GetFileAttributesExW((dir + L"\\song.mp3").c_str(), GetFileExInfoStandard, &data));
  // The five bytes written to the file above.
  EXPECT_EQ(fresh.info.size, 5u);
  EXPECT_EQ(fresh.info.written,
            (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
  EXPECT_EQ(std::wstring(fresh.info.type_name.c_str()), L"mp3");
  item->release();
  // Assigning an empty path gives back the entry's reference to the node before the test releases
  // the last one.
  entry = path_t();
  node->release();
}

TEST_F(filelist_pane, commit_from_several_workers_counts_each_item_once) {
  std::vector<item_t*> items;
  for (int i = 0; i < 300; ++i) items.push_back(make_item(L"f" + std::to_wstring(i)));
  std::vector<info_entry_t> entries;
  for (int i = 0; i < 300; ++i) entries.push_back(info_entry_t{items[static_cast<size_t>(i)], i});
  // Both counters start from zero, so the totals below come from these commits alone.
  view->info_count = view->fast_info_count = 0;
  std::vector<std::thread> workers;
  // Each `--next` hands one index, from 299 down to 0, to exactly one worker. A worker ends when
  // it draws a negative number.
  std::atomic<int> next{300};
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&] {
      for (int k; (k = --next) >= 0;) store_info(view, entries[static_cast<size_t>(k)]);
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(view->info_count, 300);
  EXPECT_EQ(view->fast_info_count, 300);
  for (info_entry_t& e : entries) store_info(view, e);  // a second commit of the same items counts nothing
  EXPECT_EQ(view->info_count, 300);
  // These items were never handed to a list, so the test releases them.
  for (item_t* item : items) item->release();
}

TEST_F(filelist_pane, a_worker_that_sees_the_stop_flag_claims_no_more_entries) {
  // Workers claim from the end, so the entries run are always the last ones, each once. Once the flag
  // is up, every other worker may still run one entry (held, or claimed just before it looked), no more.
  constexpr int n = 1000;
  const int workers = para_t::inst().count;
  struct case_t {
    const char* what;
    int stop_at;  // the run that raises the flag; 0: raised before the start, -1: never
  } cases[] = {{"never stopped", -1}, {"stopped before the start", 0}, {"stopped by the first run", 1},
               {"stopped by the 100th run", 100}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<info_entry_t> entries;
    for (int i = 0; i < n; ++i) entries.push_back(info_entry_t{nullptr, i});
    // An array and not a vector, because atomics can be neither copied nor moved.
    std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[n]);
    for (int i = 0; i < n; ++i) runs[static_cast<size_t>(i)] = 0;
    std::atomic<int> total{0};
    std::atomic<bool> stop{c.stop_at == 0};
    for_entries_in_parallel(entries, stop, [&](info_entry_t& e) {
      ++runs[static_cast<size_t>(e.index)];
      // `++total` gives each run its own number starting at 1, so exactly one run can match
      // stop_at, and neither 0 nor -1 ever matches.
      if (++total == c.stop_at) stop = true;
    });
    const int ran = total.load();
    if (c.stop_at < 0) {
      EXPECT_EQ(ran, n);
    } else {
      EXPECT_GE(ran, c.stop_at);
      // With 8 workers and a stop at the 100th run, between 100 and 107 entries may run. With the
      // flag raised before the start, the range is 0 to 7.
      EXPECT_LE(ran, c.stop_at + workers - 1) << workers << " workers";
    }
    // Shows that no entry was skipped or run twice: after 103 runs, entries 897 to 999 have run
    // once and the others not at all.
    for (int i = 0; i < n; ++i) EXPECT_EQ(runs[static_cast<size_t>(i)].load(), i >= n - ran ? 1 : 0) << i;
  }
}

}  // namespace
}  // namespace g_t::test

namespace g_t::test {
namespace {

// --- Screenshots for a person to look at: "filelist_pane_wide.bmp", "filelist_pane_narrow.bmp" and
// "filelist_pane_menu.bmp" beside the tests, the view's items painted in icon mode. The checks only make
// sure something was drawn.

// The view draws through its swap chain, which a read-back of this display's screen does not hold: its
// back buffer, painted whole, is laid into `shot` (of the screen's `area`) where the view shows.
void lay_in_view(capture_t& shot, const RECT& area, filelist_view_t* view) {
  const capture_t drawn = paint_view(view);
  // The view's rectangle less every visible window above it or above one of its ancestors.
  RECT whole;
  ::GetWindowRect(view->hwnd(), &whole);
  // Starts as the view's full rectangle; each covering window is then cut out of it.
  HRGN shown = ::CreateRectRgnIndirect(&whole);
  // Siblings are checked at every level up to the top-level window, since a window above an
  // ancestor covers the view as well.
  for (HWND w = view->hwnd(); w && w != ::GetDesktopWindow(); w = ::GetAncestor(w, GA_PARENT)) {
    for (HWND above = ::GetWindow(w, GW_HWNDPREV); above; above = ::GetWindow(above, GW_HWNDPREV)) {
      // A hidden window keeps its place in the Z order but covers nothing.
      if (!::IsWindowVisible(above)) continue;
      RECT r;
      ::GetWindowRect(above, &r);
      HRGN cover = ::CreateRectRgnIndirect(&r);
      ::CombineRgn(shown, shown, cover, RGN_DIFF);
      ::DeleteObject(cover);
    }
  }
  // The drawn image starts at the view's client origin, so each of its pixels is moved by this
  // point to get its screen position.
  POINT origin = {0, 0};
  ::ClientToScreen(view->hwnd(), &origin);
  for (int y = 0; y < drawn.height; ++y) {
    for (int x = 0; x < drawn.width; ++x) {
      const int sx = origin.x + x, sy = origin.y + y;
      // Keeps the index below within `shot`, which must have the size of `area`.
      if (sx < area.left || sy < area.top || sx >= area.right || sy >= area.bottom) continue;
      if (!::PtInRegion(shown, sx, sy)) continue;
      // Rows are stored one after another: with `area` at (100, 50) and a width of 800, the screen
      // pixel (110, 52) goes to 2 * 800 + 10 = 1610.
      shot.pixels[static_cast<size_t>(sy - area.top) * shot.width + (sx - area.left)] = drawn.at(x, y);
    }
  }
  ::DeleteObject(shown);
}

TEST_F(filelist_pane, screenshots_of_the_pane_in_one_and_two_strip_rows_and_with_an_open_menu) {
  run->list(fixture_items());
  view->set_thumb_size(128);
  view->focus_index = 0;
  view->items[2]->selected = 1;
  HWND frame = run->host.get_handle();
  RECT client;
  ::GetClientRect(frame, &client);
  const int menu_h = pane->menubar->calc_height(), status_h = pane->statusbar->calc_height();
  ::SetWindowPos(pane->menubar->hwnd(), HWND_TOP, 0, 0, client.right, menu_h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::SetWindowPos(pane->statusbar->hwnd(), HWND_TOP, 0, client.bottom - status_h, client.right, status_h,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // Sizes the pane to the given width between the menu bar and the status bar, redraws everything,
  // saves the frame's picture beside the tests and returns it.
  auto shoot = [&](int width, const wchar_t* file) {
    ::SetWindowPos(pane->hwnd(), nullptr, 0, menu_h, width, client.bottom - menu_h - status_h,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pane->layout();
    pane->update_ui();
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Lets pending work and the screen catch up with the redraw before the capture.
    run_until([] { return false; }, 300);
    RECT shot_area;
    ::GetWindowRect(frame, &shot_area);
    capture_t shot = capture_screen(shot_area);
    // Must follow the capture, because it writes the view's pixels over those read from the
    // screen.
    lay_in_view(shot, shot_area, view);
    EXPECT_TRUE(shot.save_bmp(get_module_dir() + file));
    return shot;
  };
  const capture_t wide = shoot(client.right, L"filelist_pane_wide.bmp");
  // A strip as high as its search buttons alone has a single row at full width, so 420 pixels are
  // taken for the picture with two rows; the check after it confirms the strip grew.
  const int narrow_width = pane->tool_window->calc_height(client.right) == pane->tool_window->toolbar4->calc_size().cy
                               ? 420
                               : client.right;
  shoot(narrow_width, L"filelist_pane_narrow.bmp");
  EXPECT_GT(pane->tool_window->calc_height(narrow_width), pane->tool_window->calc_height(client.right));
  // Opens the 表示 menu by its position in the bar. It has to stay open through the whole shot and
  // is hidden only afterwards.
  pane->menubar->show_popup(3);
  const capture_t menu = shoot(client.right, L"filelist_pane_menu.bmp");
  pane->menubar->hide_popup();
  EXPECT_GT(wide.width, 0);
  EXPECT_GT(menu.width, 0);
}

}  // namespace
}  // namespace g_t::test
