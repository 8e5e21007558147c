// The profile editor on screen: the fixture profile captured at the top and scrolled to the end, saved
// as "profile_editor_top.bmp" and "profile_editor_end.bmp" beside the tests; a four-way profile drawn
// whole as the editor opens, and again after its scroll thumb is dragged and its wheel turned with real
// input.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "core/base/app_name.h"
#include "core/settings/chd_file.h"
#include "settings/profiles/ch_div_config.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/loop_until.h"
#include "tests/support/mouse_input.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::ch_div_config_t;
namespace t = g_t::test;

TEST(profile_screenshot_test, the_editor_at_the_top_and_at_the_end) {
  g_t::test::init_com();
  g_t::test::overlay_stand_in_t overlay;
  g_t::test::plain_main_window_t owner{0, RECT{0, 0, 200, 100}};
  ch_div_params_t p;
  p.name = L"screenshot";
  p.ways = 2;
  p.filter_type = 2;
  p.lp_enable[0] = p.hp_enable[1] = 1;
  p.link[0] = 1;
  p.eq_ls[0].type[0] = 3;
  auto* editor = new ch_div_config_t(&owner, &p);
  ::SetForegroundWindow(editor->hwnd());
  g_t::test::pump_messages(300);
  const uint32_t white = 0xFFFFFF;

  g_t::test::capture_t top = g_t::test::capture_window(editor->hwnd());
  EXPECT_TRUE(top.save_bmp(g_t::get_module_dir() + L"profile_editor_top.bmp"));
  // The meter's scale: white with its 0 dB line.
  EXPECT_EQ(top.at(ch_div_config_t::meter_x + 100, 30), white);
  EXPECT_NE(top.at(ch_div_config_t::meter_x + 100, 70), white);
  ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  g_t::test::pump_messages(300);
  g_t::test::capture_t end = g_t::test::capture_window(editor->hwnd());
  EXPECT_TRUE(end.save_bmp(g_t::get_module_dir() + L"profile_editor_end.bmp"));
  EXPECT_EQ(end.at(ch_div_config_t::meter_x + 100, 30), white);
  RECT ok;
  ::GetWindowRect(editor->ok_button, &ok);
  ::MapWindowPoints(nullptr, editor->hwnd(), reinterpret_cast<POINT*>(&ok), 2);
  RECT client;
  ::GetClientRect(editor->hwnd(), &client);
  EXPECT_EQ(ok.bottom, client.bottom);  // the last row ends at the bottom of the content
  delete editor;
  g_t::test::remove_tree(g_t::ch_div_dir());
}

// Four ways, every crossover and band type in use, so that enabled and disabled fields show alike.
ch_div_params_t four_way_profile() {
  ch_div_params_t p;
  p.name = L"four ways";
  p.ways = 4;
  p.filter_type = 2;
  for (int i = 0; i < 4; ++i) {
    p.lp_enable[i] = i < 3;
    p.hp_enable[i] = i > 0;
    for (int b = 0; b < 8; ++b) p.eq_ls[b].type[i] = static_cast<uint32_t>((b + i) % 8);
  }
  p.link[0] = p.link[2] = 1;
  return p;
}

// Expects the editor's client area to show now what it shows once everything in it has been painted
// afresh: a row, a field or a button left undrawn makes them differ. Names the control at the first
// pixel that differs.
void expect_all_in_view_drawn(HWND editor, const char* when) {
  const t::capture_t shown = t::capture_window(editor);
  ::RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const t::capture_t painted = t::capture_window(editor);
  ASSERT_EQ(shown.pixels.size(), painted.pixels.size()) << when;
  const auto first = std::mismatch(shown.pixels.begin(), shown.pixels.end(), painted.pixels.begin(),
                                   [](uint32_t a, uint32_t b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); });
  if (first.first == shown.pixels.end()) return;
  const int index = static_cast<int>(first.first - shown.pixels.begin());
  const POINT at = {index % shown.width, index / shown.width};
  wchar_t name[64] = L"the editor itself";
  HWND child = ::ChildWindowFromPointEx(editor, at, CWP_SKIPINVISIBLE);
  if (child && child != editor) ::GetClassNameW(child, name, 64);
  ADD_FAILURE() << when << ": undrawn at (" << at.x << ", " << at.y << "), in "
                << testing::PrintToString(std::wstring(name));
}

// Handles what the queue holds until nothing waits to be painted.
void settle() {
  t::loop_until([] { return HIWORD(::GetQueueStatus(QS_PAINT | QS_INPUT)) == 0; }, 5000);
}

TEST(profile_screenshot_test, a_four_way_profile_is_drawn_whole_when_it_opens_and_after_scrolling_by_hand) {
  t::init_com();
  t::overlay_stand_in_t overlay;
  t::plain_main_window_t owner{0, RECT{0, 0, 200, 100}};
  ch_div_params_t profile = four_way_profile();
  auto* editor = new ch_div_config_t(&owner, &profile);
  HWND window = editor->hwnd();
  // No message has been handled since: what the editor shows as it reports itself open.
  expect_all_in_view_drawn(window, "when it opens");
  ASSERT_GT(editor->scroll_range(), 0) << "the buttons need the scroll bar";

  ::SetForegroundWindow(window);
  settle();
  SCROLLBARINFO bar = {sizeof bar};
  ASSERT_TRUE(::GetScrollBarInfo(window, OBJID_VSCROLL, &bar));
  const LONG bar_x = (bar.rcScrollBar.left + bar.rcScrollBar.right) / 2;
  const POINT thumb = {bar_x, bar.rcScrollBar.top + (bar.xyThumbTop + bar.xyThumbBottom) / 2};
  const POINT end = {bar_x, bar.rcScrollBar.bottom - 1};
  t::send_mouse(MOUSEEVENTF_MOVE, thumb);
  t::send_mouse(MOUSEEVENTF_LEFTDOWN);
  for (int step = 1; step <= 4; ++step)
    t::send_mouse(MOUSEEVENTF_MOVE, {bar_x, thumb.y + (end.y - thumb.y) * step / 4});
  t::send_mouse(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(t::loop_until([&] { return editor->scroll_pos() == editor->scroll_range(); }, 10000))
      << "the thumb dragged to the end of the bar; now at " << editor->scroll_pos();
  settle();
  // The pointer stays on the scroll bar: nothing in view was drawn for a pointer passing over it.
  expect_all_in_view_drawn(window, "after the thumb was dragged to the end");
  RECT client, apply;
  ::GetClientRect(window, &client);
  ::GetWindowRect(editor->apply_button, &apply);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&apply), 2);
  EXPECT_EQ(apply.bottom, client.bottom) << "OK, Cancel and Apply are in view";

  // A notch away from the user scrolls up by the system's rows per notch.
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const int expected = editor->scroll_range() - static_cast<int>(lines) * ch_div_config_t::row_h;
  t::send_mouse(MOUSEEVENTF_WHEEL, {}, WHEEL_DELTA);
  EXPECT_TRUE(t::loop_until([&] { return editor->scroll_pos() == expected; }, 10000))
      << "the wheel scrolled to " << editor->scroll_pos() << ", not " << expected;
  settle();
  expect_all_in_view_drawn(window, "after a turn of the wheel");
  delete editor;
  g_t::test::remove_tree(g_t::ch_div_dir());
}

}  // namespace
