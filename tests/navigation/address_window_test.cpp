// The address bar on a plain frame: its layout at two DPIs, the history and its lists, the right
// toolbar by the kind of path, typing a path, and what it asks of a file-list or a viewer owner.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "filesys/filesys_t.h"
#include "navigation/address_window.h"
#include "ui/device/language.h"
#include "core/base/app_name.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::address_window_t;
using g_t::path_t;
using hit_t = address_window_t::hit_t;

namespace t = g_t::test;

// One call of the owner's show_path.
struct shown_t {
  std::wstring path;
  // In the tests below a click on a segment asks with 0, and a step back, forward or up asks with
  // 2.
  int mode;
  std::wstring focus;  // empty: none
};

// Every test starts with a file-list bar 600 pixels wide; one that needs a viewer calls make_bar
// again. show_dir hands a path straight to the bar and bypasses the owner, so `shown` holds only
// what the bar itself asked for.
class address_window : public g_t::test::tree_test_t {
 protected:
  void SetUp() override {
    tree_test_t::SetUp();
    make_bar(false);
  }
  // The bar is built on the host's frame, so it goes before the base fixture takes that down.
  void TearDown() override {
    settle();  // operations the bar started end before it goes
    bar.reset();
    tree_test_t::TearDown();
  }
  // A bar whose owner records what it is asked to show and, as a pane does, hands the path back.
  void make_bar(bool viewer) {
    // Operations of the old bar end before it is destroyed, and it is destroyed before its
    // successor is made, so no two bars share the frame. `shown` is not cleared here.
    settle();
    bar.reset();
    address_window_t::owner_t owner;
    owner.viewer = viewer;
    owner.window = host->get_handle();
    // The callback captures the fixture and not a bar, so after a second make_bar it reaches the
    // bar that is current. A missing focus is stored as an empty text.
    owner.show_path = [this](path_t* p, int mode, path_t* focus) {
      shown.push_back({p->path.c_str(), mode, focus ? focus->path.c_str() : L""});
      // The owner answers by handing the path back, as a request alone does not put the path on
      // the bar. The tests of back, forward and up check the history after this call.
      bar->set_path_async(*p);
    };
    owner.opened_text = [this] { return opened_text; };
    bar = std::make_unique<address_window_t>(host.get(), host->get_handle(), std::move(owner));
    // A new bar has to be given its width before any layout check, because how many segments fit
    // depends on it.
    place(600);
  }
  // Above the frame's tree, which fills the frame: the pointer over the bar must be over the bar.
  void place(int width) {
    ::SetWindowPos(bar->hwnd(), HWND_TOP, 0, 0, width, bar->get_height(), SWP_NOACTIVATE);
  }
  // Segments named `names`, measured at the bar's DPI, without a path behind them.
  void segments(const std::vector<std::wstring>& names) {
    bar->items.clear();
    std::wstring joined;
    for (const auto& name : names) {
      // Each segment carries the whole path up to itself: the names "C:" and "a" give the path
      // texts "C:" and "C:\a".
      joined += (joined.empty() ? L"" : L"\\") + name;
      auto item = std::make_unique<address_window_t::item_t>();
      item->name = name;
      item->path_text = joined;
      bar->items.push_back(std::move(item));
    }
    // Measuring comes last, when all the names are in place; the rectangles and hit tests the
    // callers check rest on these widths.
    bar->update_items_width();
  }
  // Shows a folder as its pane would.
  void show_dir(const std::wstring& dir) {
    // A failed ASSERT leaves only this helper, not the test that called it, so one bad folder can
    // show up as several failures.
    auto p = std::make_shared<path_t>();
    ASSERT_TRUE(g_t::filesys_t::inst()->make_path(*p, dir.c_str()));
    ASSERT_EQ(run_op([&] { bar->set_path_async(*p); }), "done");
  }
  std::vector<std::wstring> history_texts() const {
    std::vector<std::wstring> out;
    for (const auto& e : bar->history) out.push_back(e->path.path.c_str());
    return out;
  }
  // Expected texts go through make_path as the shown ones do, so a comparison does not depend on
  // how the folder was spelled. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  std::wstring text_of_dir(const std::wstring& dir) {
    path_t p;
    EXPECT_TRUE(g_t::filesys_t::inst()->make_path(p, dir.c_str()));
    return p.path.c_str();
  }
  // Runs the queued async operations and messages.
  void command(int id) {
    ::SendMessageW(bar->hwnd(), WM_COMMAND, id, 0);
    settle();
  }
  // Probes halfway down the bar, so only `x`, in the bar's client coordinates, decides the part.
  hit_t hit(int x, int* index) const { return bar->hit_test(x, bar->get_height() / 2, index); }
  RECT area() const {
    RECT rc;
    bar->get_address_rect(&rc);
    return rc;
  }

  std::unique_ptr<address_window_t> bar;
  std::vector<shown_t> shown;
  std::wstring opened_text;
};

// ---- layout ----

class address_layout : public address_window, public ::testing::WithParamInterface<int> {
 protected:
  // The base makes the bar and places it first; the DPI change can alter its height, so it is
  // placed again. The width scales along: 600 pixels at 96 DPI become 900 at 144.
  void SetUp() override {
    address_window::SetUp();
    bar->change_dpi(GetParam());
    place(600 * GetParam() / 96);
  }
  // Scales a length given for 96 DPI: at 144, 4 becomes 6, 16 becomes 24 and 256 becomes 384.
  int at(int px) const { return px * GetParam() / 96; }
};

TEST_P(address_layout, without_segments_only_the_icon_and_the_root_arrow_are_parts) {
  segments({});
  const RECT a = area();
  // From the left the parts are a margin, the icon, which is as wide as the text is high, a second
  // margin and the root arrow.
  const int m = bar->margin, h = bar->text_height, arrow = bar->arrow_width;
  EXPECT_EQ(bar->margin, at(4));
  EXPECT_EQ(bar->arrow_width, at(16));
  struct case_t {
    int x;
    hit_t part;
  };
  // The cases probe the first and the last pixel of a part. The right edge is exclusive: a.right -
  // 1 is still empty space and a.right is outside the address area.
  for (const case_t c : {case_t{a.left, hit_t::hit_space}, case_t{a.left + m, hit_t::hit_icon},
                         case_t{a.left + m + h - 1, hit_t::hit_icon}, case_t{a.left + 2 * m + h, hit_t::hit_root_arrow},
                         case_t{a.left + 2 * m + h + arrow - 1, hit_t::hit_root_arrow},
                         case_t{a.left + 2 * m + h + arrow, hit_t::hit_space}, case_t{a.right - 1, hit_t::hit_space},
                         case_t{a.right, hit_t::hit_none}, case_t{a.left - 1, hit_t::hit_none}}) {
    SCOPED_TRACE(c.x);
    // A value that no part answers with, so an index that hit_test leaves unset fails the check
    // below.
    int index = -5;
    EXPECT_EQ(hit(c.x, &index), c.part);
    EXPECT_EQ(index, 0);
  }
  RECT rc;
  // get_rect gives no rectangle for the icon although hit_test knows it; a test that needs the
  // icon's place works it out from the margin and the text height.
  bar->get_rect(hit_t::hit_icon, 0, &rc);
  EXPECT_TRUE(::IsRectEmpty(&rc));
  bar->get_rect(hit_t::hit_root_arrow, 0, &rc);
  // The negative indexes name fixed places: -2 is the left edge of the root arrow, and -1 is its
  // right edge, where the omitted button or the first segment begins.
  EXPECT_EQ(rc.left, bar->get_x(-2));
  EXPECT_EQ(rc.right, bar->get_x(-1));
  EXPECT_EQ(rc.bottom - rc.top, a.bottom - a.top);
}

TEST_P(address_layout, a_long_name_is_cut_to_256_pixels_and_hovering_shows_it_after_half_a_second) {
  const std::wstring long_name(120, L'W');
  segments({L"C:", long_name});
  // The cap is in 96 DPI pixels and scales with the bar, so the name is cut at 256 or at 384
  // pixels.
  EXPECT_EQ(bar->items[1]->width, at(256));
  EXPECT_TRUE(bar->items[1]->truncated);
  EXPECT_FALSE(bar->items[0]->truncated);
  ASSERT_EQ(bar->drawable_item_size(), 2);

  RECT cell;
  bar->get_rect(hit_t::hit_item, 1, &cell);
  // A segment's cell adds a margin on both sides of its text: 256 + 8 = 264 pixels at 96 DPI, 384
  // + 12 = 396 at 144.
  EXPECT_EQ(cell.right - cell.left, at(256) + 2 * bar->margin);
  ::SendMessageW(bar->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(cell.left + 3, 3));
  EXPECT_EQ(bar->hover, (address_window_t::part_t{hit_t::hit_item, 1}));
  g_t::tooltips_impl_t* tip = bar->tooltips->impl;
  // Hovering gives the tip the full name at once, but its window stays hidden until the delay
  // timer's message arrives.
  EXPECT_FALSE(::IsWindowVisible(tip->hwnd()));
  EXPECT_EQ(tip->text, long_name);
  // The half second is the tip's delay timer, whose message is sent here rather than waited for: the
  // real pointer may lie anywhere, and the bar hears it leave.
  ::SendMessageW(tip->hwnd(), WM_TIMER, g_t::tooltips_impl_t::delay_timer, 0);
  EXPECT_TRUE(::IsWindowVisible(tip->hwnd()));
}

TEST_P(address_layout, leading_segments_hide_behind_the_omitted_button) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 12; ++i) names.push_back(L"folder_number_" + std::to_wstring(i));
  segments(names);
  // The asserts below require some segments to be drawn and some hidden; without both there would
  // be no omitted button beside ordinary segments to test.
  const int drawn = bar->drawable_item_size();
  ASSERT_GT(drawn, 0);
  ASSERT_LT(drawn, 12);
  // Segments are dropped from the front, so the drawn ones are the last `drawn` of twelve: with 4
  // drawn, the first visible index is 8.
  const int first = 12 - drawn;
  int index = 0;
  EXPECT_EQ(hit(bar->get_x(-1), &index), hit_t::hit_omitted);
  // The omitted button is as wide as an arrow, and the first drawn segment follows it directly.
  EXPECT_EQ(hit(bar->get_x(-1) + bar->arrow_width, &index), hit_t::hit_item);
  EXPECT_EQ(index, first);
  // get_x: the arrow after a drawn segment, 0 for a hidden one.
  EXPECT_EQ(hit(bar->get_x(first), &index), hit_t::hit_arrow);
  EXPECT_EQ(index, first);
  EXPECT_EQ(hit(bar->get_x(11), &index), hit_t::hit_arrow);
  EXPECT_EQ(index, 11);
  EXPECT_EQ(bar->get_x(first - 1), 0);
  RECT rc;
  bar->get_rect(hit_t::hit_item, first - 1, &rc);
  EXPECT_TRUE(::IsRectEmpty(&rc));
  // The left toolbar comes first, then a margin, the icon and another margin; the root arrow
  // begins after these.
  EXPECT_EQ(bar->get_x(-2), bar->tool->calc_size().cx + bar->text_height + 2 * bar->margin);
}

TEST_P(address_layout, when_nothing_fits_the_last_segment_alone_is_clipped_with_its_arrow_at_the_end) {
  segments({L"C:", L"a", std::wstring(120, L'W')});
  // The last name is cut to 256 scaled pixels, which is already more than the whole bar of 240, so
  // no segment can fit at either DPI.
  place(at(240));
  // Zero means that no segment fits whole, not that none is drawn: the last one is still there,
  // clipped.
  ASSERT_EQ(bar->drawable_item_size(), 0);
  const RECT a = area();
  int index = 0;
  // The arrow of the clipped segment is pinned to the right edge, so its subfolders stay
  // reachable, and the name ends on the pixel before it.
  EXPECT_EQ(bar->get_x(2), a.right - bar->arrow_width);
  EXPECT_EQ(hit(a.right - 1, &index), hit_t::hit_arrow);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(hit(a.right - bar->arrow_width - 1, &index), hit_t::hit_item);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(hit(bar->get_x(-1), &index), hit_t::hit_omitted);
  EXPECT_EQ(bar->get_x(1), 0);
}

INSTANTIATE_TEST_SUITE_P(dpi, address_layout, ::testing::Values(96, 144));

// ---- on screen ----

// Saved as "address_bar.bmp" beside the tests.
TEST_F(address_window, a_deep_path_in_600_pixels_shows_the_omitted_button_and_a_list_of_20_subfolders) {
  std::wstring deep = L"music library";
  for (const wchar_t* name : {L"artists and bands", L"progressive rock", L"studio albums", L"remastered editions"})
    deep += std::wstring(L"\\") + name;
  // Only the deepest folder gets children, so the list opened from the last arrow must hold
  // exactly the 20 made below.
  const std::wstring dir = make_dirs(deep);
  for (int i = 1; i <= 20; ++i) make_dirs(deep + L"\\disc " + std::to_wstring(i));
  // The frame on top, wide enough for the bar, with nothing else in it.
  ::ShowWindow(frame->hwnd(), SW_HIDE);
  ::SetWindowPos(host->get_handle(), HWND_TOPMOST, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOACTIVATE);
  place(600);
  show_dir(dir);
  const int n = static_cast<int>(bar->items.size());
  ASSERT_GT(n, 2);
  ASSERT_LT(bar->drawable_item_size(), n) << "the leading segments are left out";
  ASSERT_GT(bar->drawable_item_size(), 0);

  RECT arrow;
  bar->get_rect(hit_t::hit_arrow, n - 1, &arrow);
  ASSERT_FALSE(::IsRectEmpty(&arrow));
  // The click goes to the middle of the arrow after the last segment, in the bar's client
  // coordinates.
  const LPARAM at = MAKELPARAM((arrow.left + arrow.right) / 2, bar->get_height() / 2);
  ::SendMessageW(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageW(bar->hwnd(), WM_LBUTTONUP, 0, at);
  // The list does not have to be open when the click returns, so its opening is waited for.
  ASSERT_TRUE(run_until([&] { return bar->popup->is_open(); }));
  EXPECT_EQ(bar->popup->rows.size(), 20u);
  EXPECT_TRUE(bar->popup->scrollbar->visible);
  // Both windows are painted now and given a moment to reach the screen, since the capture reads
  // the screen and not the windows.
  for (HWND w : {bar->hwnd(), bar->popup->hwnd()}) ::RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  t::pump_messages(300);

  RECT list, frame_rect;
  ::GetWindowRect(bar->popup->hwnd(), &list);
  ::GetWindowRect(host->get_handle(), &frame_rect);
  // The list can reach beyond the frame, so the picture covers both with a border of 10 pixels.
  // This local hides the fixture's area() from here on.
  RECT area;
  ::UnionRect(&area, &list, &frame_rect);
  ::InflateRect(&area, 10, 10);
  const t::capture_t shot = t::capture_screen(area);
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"address_bar.bmp"));
  // White in the omitted button (its triangle) and in the list's first row (its name).
  auto has_white = [&](RECT r) {
    // `r` is in screen coordinates and the picture starts at the corner of `area`, so each side is
    // shifted by that corner and clamped to the picture. A rectangle wholly outside gives no
    // pixels and the answer false. The limit of 200 also accepts smoothed edges that are not pure
    // white.
    for (int y = std::max<LONG>(r.top - area.top, 0); y < std::min<LONG>(r.bottom - area.top, shot.height); ++y)
      for (int x = std::max<LONG>(r.left - area.left, 0); x < std::min<LONG>(r.right - area.left, shot.width); ++x)
        if (t::red(shot.at(x, y)) > 200 && t::green(shot.at(x, y)) > 200 && t::blue(shot.at(x, y)) > 200) return true;
    return false;
  };
  RECT omitted;
  // get_rect answers in the bar's client coordinates, while `list` is already in screen
  // coordinates; only this rectangle has to be mapped.
  bar->get_rect(hit_t::hit_omitted, 0, &omitted);
  ::MapWindowPoints(bar->hwnd(), nullptr, reinterpret_cast<POINT*>(&omitted), 2);
  EXPECT_TRUE(has_white(omitted));
  const RECT first_row = {list.left, list.top, list.right, list.top + bar->popup->row_height()};
  EXPECT_TRUE(has_white(first_row));
  bar->popup->close();
  ::SetWindowPos(host->get_handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- history ----

TEST_F(address_window, showing_the_same_path_twice_in_another_case_makes_one_entry) {
  const std::wstring dir = make_dirs(L"Same");
  show_dir(dir);
  auto p = std::make_shared<path_t>();
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(*p, dir.c_str()));
  // The text is lowered after make_path and given to the bar directly rather than through
  // show_dir, so the bar receives just this spelling.
  std::wstring lower = p->path.c_str();
  ::CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  p->path = lower.c_str();
  ASSERT_EQ(run_op([&] { bar->set_path_async(*p); }), "done");
  EXPECT_EQ(bar->history.size(), 1u);
  EXPECT_EQ(bar->hist_idx, 0);
}

TEST_F(address_window, going_back_two_and_showing_a_new_path_drops_the_forward_entries) {
  const std::wstring a = make_dirs(L"a"), b = make_dirs(L"b"), c = make_dirs(L"c"), d = make_dirs(L"d");
  for (const auto& dir : {a, b, c}) show_dir(dir);
  // The history is a, b, c with index 2, and two steps back lead to 0 while all three entries
  // stay. Showing d then cuts off b and c and adds d at index 1.
  ASSERT_EQ(run_op([&] { bar->prev_async(); }), "done");
  ASSERT_EQ(run_op([&] { bar->prev_async(); }), "done");
  EXPECT_EQ(bar->hist_idx, 0);
  EXPECT_EQ(bar->history.size(), 3u);
  show_dir(d);
  EXPECT_EQ(history_texts(), (std::vector<std::wstring>{text_of_dir(a), text_of_dir(d)}));
  EXPECT_EQ(bar->hist_idx, 1);
}

TEST_F(address_window, back_and_forward_are_enabled_by_the_entries_around_the_current_one) {
  const std::wstring a = make_dirs(L"a"), b = make_dirs(L"b"), c = make_dirs(L"c");
  auto states = [&] {
    // A state of 0 is an enabled button and -1 a disabled one. With an empty history both are
    // disabled; at index 1 of three entries both are enabled.
    return std::make_pair(bar->get_tl_item(address_window_t::cmd_back)->state,
                          bar->get_tl_item(address_window_t::cmd_forward)->state);
  };
  EXPECT_EQ(states(), std::make_pair(-1, -1));
  for (const auto& dir : {a, b, c}) show_dir(dir);
  EXPECT_EQ(states(), std::make_pair(0, -1));
  ASSERT_EQ(run_op([&] { bar->prev_async(); }), "done");
  EXPECT_EQ(states(), std::make_pair(0, 0));
  ASSERT_EQ(run_op([&] { bar->prev_async(); }), "done");
  EXPECT_EQ(states(), std::make_pair(-1, 0));
  ASSERT_EQ(run_op([&] { bar->next_async(); }), "done");
  EXPECT_EQ(states(), std::make_pair(0, 0));
}

TEST_F(address_window, the_back_list_lists_the_earlier_entries_nearest_first) {
  const std::wstring a = make_dirs(L"a"), b = make_dirs(L"b");
  show_dir(a);
  command(address_window_t::cmd_back_list);
  EXPECT_FALSE(bar->hist_popup->is_open());  // nothing before the first entry

  show_dir(b);
  command(address_window_t::cmd_back_list);
  ASSERT_TRUE(bar->hist_popup->is_open());
  // The current entry is not listed: with b shown, the list holds a alone.
  ASSERT_EQ(bar->hist_popup->rows.size(), 1u);
  EXPECT_EQ(std::wstring(bar->hist_popup->rows[0]->path.path.c_str()), text_of_dir(a));
  bar->hist_popup->close();
}

TEST_F(address_window, a_back_list_row_opens_that_entry_and_only_moves_the_index) {
  std::vector<std::wstring> dirs;
  for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) dirs.push_back(make_dirs(name));
  for (const auto& dir : dirs) show_dir(dir);
  const std::vector<std::wstring> before = history_texts();
  command(address_window_t::cmd_back_list);
  ASSERT_EQ(bar->hist_popup->rows.size(), 3u);
  // The index is 3, at d, and the rows are c, b, a. Row 1 is therefore b, which is entry 1 of the
  // history.
  bar->hist_popup->enter(1);  // two steps back
  // show_dir never asks the owner, so the first request recorded is the one from the row. The
  // settling after it lets the path handed back arrive before the index is read.
  ASSERT_TRUE(run_until([&] { return !shown.empty(); }));
  settle();
  EXPECT_EQ(shown.back().path, text_of_dir(dirs[1]));
  EXPECT_EQ(bar->hist_idx, 1);
  EXPECT_EQ(history_texts(), before);
  // None of the marks for a step's direction may outlast the step, whether it came from a button
  // or from a list.
  EXPECT_FALSE(bar->nav_back || bar->nav_forward || bar->hist_list_back || bar->hist_list_forward);
}

// ---- right toolbars ----

TEST_F(address_window, the_right_toolbar_follows_the_kind_of_path) {
  const std::wstring plain = make_dirs(L"plain");
  show_dir(plain);
  EXPECT_EQ(bar->right_tool(), bar->tool2.get());

  auto link = std::make_shared<path_t>();
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(*link, plain.c_str()));
  // The shortcut does not exist on disk; the text is changed after make_path. The toolbar is thus
  // chosen by the text alone, for a ".LNK" in capitals and in the middle of the path.
  link->path = (std::wstring(link->path.c_str()) + L"\\x.LNK\\inner").c_str();
  ASSERT_EQ(run_op([&] { bar->set_path_async(*link); }), "done");
  EXPECT_EQ(bar->right_tool(), bar->tool3.get());
  EXPECT_TRUE(::IsWindowVisible(bar->tool3->hwnd()));
  EXPECT_FALSE(::IsWindowVisible(bar->tool2->hwnd()));
}

TEST_F(address_window, a_saved_search_shows_a_button_pressed_exactly_while_it_is_saved) {
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  const std::wstring query = L"velkin_query_of_the_test";
  // An entry left by an interrupted run would make the button start pressed.
  fs->remove_ev_item(query.c_str());
  show_dir(L"<Everything>\\" + query);
  ASSERT_EQ(bar->right_tool(), bar->tool4.get());
  // Here 0 is an enabled button that is not pressed and 1 a pressed one.
  auto state = [&] { return bar->get_tl_item(address_window_t::cmd_ev_folder)->state; };
  EXPECT_EQ(state(), 0);
  command(address_window_t::cmd_ev_folder);
  EXPECT_EQ(state(), 1);
  {
    // The saved searches are read under the lock that guards them, and the block gives it back
    // before the next command changes the list.
    g_t::lock_t hold(fs->cs);
    EXPECT_NE(std::find(fs->ev_items.begin(), fs->ev_items.end(), query), fs->ev_items.end());
  }
  // The same command removes the search again, which also leaves the stored list as it was before
  // the test.
  command(address_window_t::cmd_ev_folder);
  EXPECT_EQ(state(), 0);
  g_t::lock_t hold(fs->cs);
  EXPECT_EQ(std::find(fs->ev_items.begin(), fs->ev_items.end(), query), fs->ev_items.end());
}

// ---- editing ----

class address_editing : public address_window {
 protected:
  void type(const std::wstring& text) {
    // Beginning the edit comes first because the text set afterwards replaces whatever the editor
    // started with.
    bar->begin_edit();
    ASSERT_TRUE(bar->editing);
    ASSERT_TRUE(::IsWindowVisible(bar->editor));
    ::SetWindowTextW(bar->editor, text.c_str());
  }
  void click_outside() {
    MSG click = {host->get_handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0};
    // The click is passed to the message hooks directly and belongs to the main window, so the bar
    // learns of it there and not through a message of its own.
    g_t::message_hook_mgr_t::inst()->dispatch(&click);
    settle();
  }
};

TEST_F(address_editing, a_click_outside_opens_the_typed_text_without_its_line_breaks) {
  const std::wstring dir = make_dirs(L"typed");
  const size_t cut = dir.size() / 2;
  // One break sits in the middle of the path and one at its end, so trimming the ends alone would
  // not give the folder back.
  type(dir.substr(0, cut) + L"\r\n" + dir.substr(cut) + L"\n");
  click_outside();
  EXPECT_FALSE(bar->editing);
  EXPECT_FALSE(::IsWindowVisible(bar->editor));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].opener, "filer");
  EXPECT_EQ(opened[0].path, text_of_dir(dir));
}

TEST_F(address_editing, escape_does_not_cancel_the_edit) {
  // The text names a real folder, so an edit that Escape ended by opening it would show up in
  // `opened`.
  type(make_dirs(L"kept"));
  ::SendMessageW(bar->editor, WM_KEYDOWN, VK_ESCAPE, 0);
  ::SendMessageW(bar->editor, WM_CHAR, 27, 0);
  settle();
  EXPECT_TRUE(bar->editing);
  EXPECT_TRUE(::IsWindowVisible(bar->editor));
  EXPECT_TRUE(opened.empty());
}

TEST_F(address_editing, a_text_that_names_nothing_shows_a_message_and_hides_the_editor) {
  // A missing folder, and a drive that is not there (which must not open the desktop).
  for (const std::wstring& text : {base + L"\\missing\\deeper", std::wstring(L"Q:\\nothing")}) {
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    // Each text is expected to open exactly one message, so the record of the previous round has
    // to go.
    opened.clear();
    type(text);
    ::SendMessageW(bar->editor, WM_KEYDOWN, VK_RETURN, 0);
    settle();
    EXPECT_FALSE(bar->editing);
    EXPECT_FALSE(::IsWindowVisible(bar->editor));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].opener, "info");
    // The expected message is looked up as the bar's language has it, so the check does not depend
    // on the language in use.
    EXPECT_EQ(opened[0].path, std::wstring(g_t::language_t::inst()->get_text(L"開けませんでした")));
  }
}

// An editor that never reports the length it was given.
LRESULT CALLBACK wrong_length(HWND w, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // Counts the attempts in the test's own integer, passed in as the subclass's data, and still
  // lets the text through below.
  if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(data);
  if (message == WM_GETTEXTLENGTH) return 12345;
  return ::DefSubclassProc(w, message, wparam, lparam);
}

TEST_F(address_editing, an_editor_that_keeps_refusing_its_text_does_not_hang_the_bar) {
  segments({L"C:"});
  int settings = 0;
  ::SetWindowSubclass(bar->editor, wrong_length, 7, reinterpret_cast<DWORD_PTR>(&settings));
  // The subclass writes into the local `settings`, so it is taken off as soon as the edit has
  // begun.
  bar->begin_edit();
  ::RemoveWindowSubclass(bar->editor, wrong_length, 7);
  EXPECT_TRUE(bar->editing);
  EXPECT_GE(settings, 1);
  // The bar may set the text again when the reported length is wrong, but it gives up after three
  // attempts at most and enters the edit all the same.
  EXPECT_LE(settings, 3);
}

// ---- owners ----

TEST_F(address_window, in_a_viewer_a_segment_opens_with_mode_0_and_history_steps_with_mode_2_and_the_root) {
  make_bar(true);
  const std::wstring a = make_dirs(L"va"), b = make_dirs(L"va\\vb");
  show_dir(a);
  path_t root;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(root, a.c_str()));
  // The root is set while a is shown, before b is added to the history.
  bar->set_root_path(&root);
  show_dir(b);
  ASSERT_EQ(run_op([&] { bar->prev_async(); }), "done");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].mode, 2);
  EXPECT_EQ(shown[0].path, text_of_dir(a));
  // The step back to the root folder names it as the focus too; the step forward to b below has no
  // focus.
  EXPECT_EQ(shown[0].focus, text_of_dir(a));
  ASSERT_EQ(run_op([&] { bar->next_async(); }), "done");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].mode, 2);
  EXPECT_EQ(shown[1].focus, L"");

  // A click on the last segment's name.
  RECT cell;
  const int last = static_cast<int>(bar->items.size()) - 1;
  bar->get_rect(hit_t::hit_item, last, &cell);
  ASSERT_FALSE(::IsRectEmpty(&cell));
  ::SendMessageW(bar->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, 3));
  ::SendMessageW(bar->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 2, 3));
  ASSERT_TRUE(run_until([&] { return shown.size() == 3; }));
  // The click asks for the folder already shown, so only the mode tells it from the step forward
  // before it.
  EXPECT_EQ(shown[2].mode, 0);
  EXPECT_EQ(shown[2].path, text_of_dir(b));
  EXPECT_EQ(shown[2].focus, L"");
}

TEST_F(address_window, back_forward_and_up_go_to_the_owner_as_its_own_commands) {
  struct case_t {
    bool viewer;
    int button;
    int command;
  };
  for (const case_t c : {case_t{false, 1, 1028}, case_t{false, 2, 1027}, case_t{false, 3, 1029},
                         case_t{true, 1, 2014}, case_t{true, 2, 2013}, case_t{true, 3, 2012}}) {
    SCOPED_TRACE(c.command);
    make_bar(c.viewer);
    // Messages the frame got while the bar was being made must not count as the button's.
    host->frame.received.clear();
    ::SendMessageW(bar->hwnd(), WM_COMMAND, c.button, 0);
    ASSERT_EQ(host->frame.count(WM_COMMAND), 1u);
    // The command's number is the low word of wparam. The same button gives a different number in
    // a file list and in a viewer.
    EXPECT_EQ(LOWORD(host->frame.received.back().wparam), c.command);
  }
}

TEST_F(address_window, a_right_click_on_a_segment_or_the_icon_shows_the_file_list_menu_marked_by_the_owner) {
  const std::wstring dir = make_dirs(L"menu\\inner");
  for (const bool viewer : {false, true}) {
    SCOPED_TRACE(viewer ? "viewer" : "file list");
    make_bar(viewer);
    show_dir(dir);
    opened.clear();
    // The segment clicked is the one before the last, "menu", so its path differs from that of the
    // icon, which stands for the folder shown.
    const int last = static_cast<int>(bar->items.size()) - 1;
    RECT cell;
    bar->get_rect(hit_t::hit_item, last - 1, &cell);
    // Only the horizontal place of the icon is used, so top and bottom stay 0.
    const RECT icon = {area().left + bar->margin, 0, area().left + bar->margin + bar->text_height, 0};
    for (const int x : {static_cast<int>(cell.left) + 2, static_cast<int>(icon.left) + 2}) {
      ::SendMessageW(bar->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, 3));
      ::SendMessageW(bar->hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(x, 3));
    }
    // Pressed on one part and released on another: nothing.
    ::SendMessageW(bar->hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(cell.left + 2, 3));
    ::SendMessageW(bar->hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(icon.left + 2, 3));
    const std::string menu = viewer ? "menu" : "menu from file list";
    // Two menus for three presses: the last pair, pressed on the segment and released on the icon,
    // adds none.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].opener, menu);
    EXPECT_EQ(opened[0].path, bar->items[last - 1]->path_text);
    EXPECT_EQ(opened[1].opener, menu);
    EXPECT_EQ(opened[1].path, text_of_dir(dir));
  }
}

TEST_F(address_window, up_shows_the_parent_folder_as_a_new_entry) {
  const std::wstring parent = make_dirs(L"up"), child = make_dirs(L"up\\child");
  show_dir(child);
  ASSERT_EQ(run_op([&] { bar->up_async(); }), "done");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].path, text_of_dir(parent));
  EXPECT_EQ(shown[0].mode, 2);
  // Unlike a step back, going up adds an entry: the parent comes after the child, although it is
  // asked for with mode 2 as well.
  EXPECT_EQ(history_texts(), (std::vector<std::wstring>{text_of_dir(child), text_of_dir(parent)}));
}

}  // namespace
