// Pop-up menu: placement in the work area, strip image sizes, the keys, non-modal and modal display,
// commands up the chain of menus, closing clicks, shortcut texts and the window's registrations.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/message_loop.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "tests/ui/menu_test_support.h"
#include "ui/device/dx11.h"
#include "ui/widgets/menus/popupmenu.h"

namespace {

using g_t::popupmenu_t;
namespace t = g_t::test;

// Lies in the WM_APP range, so no system message can be mistaken for the request to throw.
constexpr UINT throw_request = WM_APP + 7;

// Gives each test a filled menu at 96 DPI and three windows that tell apart who receives what: the
// main window that the menu belongs to, the owner that gets its commands, and an unrelated one to
// click on.
class popupmenu_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  popupmenu_test() {
    t::fill_test_menu(menu);
    // Fixes the metrics, whatever the DPI of the screen, because several tests expect exact pixel
    // values.
    menu.change_dpi(96);
    t::pump_messages(0);
  }
  // Runs before the members are destroyed, so the menu is hidden and the shadow windows are
  // removed while mw still exists.
  ~popupmenu_test() override {
    menu.hide();
    g_t::shadow_window_t::destroy_all(&mw);
  }

  // Client point inside row `index` of a shown menu.
  static LPARAM row(const popupmenu_t& m, int index) {
    // get_y counts from the inner edge of the top border, so the border is added. Half the stride
    // leads to the middle of the row, 12 pixels down in a row of 24.
    return t::at(m.border + 20, m.border + m.get_y(index) + m.get_stride(index) / 2);
  }
  // An empty rectangle: its top and bottom are the same point, so the menu opens exactly there.
  RECT below(int x, int y) const { return {x, y, x, y}; }
  // Counts only commands whose whole wparam equals the id and whose lparam is 0. One with a
  // notification code or a control handle is left out, though owner.count(WM_COMMAND) would
  // include it.
  size_t commands(WPARAM id) const {
    size_t n = 0;
    for (const t::received_t& r : owner.received) n += r.message == WM_COMMAND && r.wparam == id && r.lparam == 0;
    return n;
  }
  // Takes a pending WM_QUIT out of the queue, so a second call finds nothing and later message
  // loops do not end on it.
  static bool quit_pending(WPARAM* code = nullptr) {
    MSG msg;
    if (!::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return false;
    if (code) *code = msg.wParam;
    return true;
  }

  // The three windows stand side by side without overlapping. The menu is declared last because it
  // refers to mw and the owner's frame, and so it is destroyed first.
  t::plain_main_window_t mw{0, {100, 450, 500, 750}};
  t::plain_main_window_t owner{1, {520, 450, 720, 650}};
  t::plain_main_window_t elsewhere{2, {740, 450, 940, 650}};
  popupmenu_t menu{owner.frame.get(), &mw};
};

TEST_F(popupmenu_test, near_the_right_or_bottom_edge_the_menu_opens_on_the_other_side_of_the_point) {
  MONITORINFO monitor = {sizeof(monitor)};
  ::GetMonitorInfoW(::MonitorFromWindow(mw.frame.get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  popupmenu_t wide(owner.frame.get(), &mw);
  wide.items.push_back({std::wstring(300, L'W'), L"", 100});  // wider than the work area
  wide.change_dpi(96);
  // left and above tell on which side of the point the menu must open.
  struct {
    const char* what;
    popupmenu_t* m;
    LONG x, y;
    bool left, above;
  } cases[] = {
      {"room right and below", &menu, work.left + 200, work.top + 450, false, false},
      {"at the right edge", &menu, work.right - 5, work.top + 450, true, false},
      {"at the bottom edge", &menu, work.left + 200, work.bottom - 5, false, true},
      {"in the bottom right corner", &menu, work.right - 5, work.bottom - 5, true, true},
  };
  for (auto c : cases) {
    c.m->popup(owner.frame.get(), c.x, c.y, nullptr);
    RECT rc;
    ::GetWindowRect(c.m->hwnd(), &rc);
    const LONG w = rc.right - rc.left, h = rc.bottom - rc.top;
    // A flipped menu ends at the point instead of starting there: with x 1915 and a width of 300,
    // its left edge is at 1615.
    EXPECT_EQ(rc.left, c.left ? c.x - w : c.x) << c.what;
    EXPECT_EQ(rc.top, c.above ? c.y - h : c.y) << c.what;
    c.m->hide();
  }
  // Too wide to open left of the point: the left edge keeps 10 pixels from the work area's left edge.
  wide.popup(owner.frame.get(), work.right - 5, work.bottom - 200, nullptr);
  RECT rc;
  ::GetWindowRect(wide.hwnd(), &rc);
  EXPECT_EQ(rc.left, work.left + 10);
  wide.hide();
}

TEST_F(popupmenu_test, a_flipped_menu_keeps_its_margin_from_the_work_area_even_at_negative_coordinates) {
  const RECT left_monitor = {-1920, 0, 0, 1080}, upper_monitor = {0, -1080, 1920, 0}, primary = {0, 0, 1920, 1080};
  // r is the place the menu belongs to: empty for a point, a row for a submenu. With side set the
  // menu opens beside r, otherwise below or above it. The margin of 15 at 144 DPI is 10 scaled by
  // 1.5.
  struct {
    const char* what;
    RECT r;
    SIZE size;
    RECT work;
    int margin;
    bool side;
    POINT expected;
  } cases[] = {
      {"below the point", {100, 100, 100, 100}, {300, 200}, primary, 10, false, {100, 100}},
      {"left of the point", {1900, 100, 1900, 100}, {300, 200}, primary, 10, false, {1600, 100}},
      {"wider than the room on the left", {200, 100, 1900, 130}, {1950, 200}, primary, 10, false, {10, 130}},
      {"at 144 DPI", {200, 1000, 300, 1070}, {100, 1200}, primary, 15, false, {200, 15}},
      {"submenu at the right of its row", {100, 100, 400, 124}, {300, 200}, primary, 10, true, {400, 100}},
      {"submenu left of its row", {1500, 100, 1800, 124}, {300, 200}, primary, 10, true, {1200, 100}},
      {"submenu above the row's bottom", {1500, 1000, 1800, 1024}, {300, 200}, primary, 10, true, {1200, 824}},
      // Counted from the screen's origin the menu would land on the other monitor.
      {"left monitor, flipped", {-5, 500, -5, 500}, {300, 200}, left_monitor, 10, false, {-305, 500}},
      {"left monitor, too wide", {-5, 500, -5, 500}, {5000, 200}, left_monitor, 10, false, {-1910, 500}},
      {"upper monitor, too high", {500, -5, 500, -5}, {300, 5000}, upper_monitor, 10, false, {500, -1070}},
  };
  for (auto c : cases) {
    // Calling the placement directly needs no second monitor. For the point at x 1900, 1900 + 300
    // passes 1920, so the menu flips to 1600. On the left monitor -5 + 300 passes 0 and gives
    // -305, while a width of 5000 is held at -1920 + 10 = -1910. The submenu too low for its row
    // ends at the row's bottom, 1024 - 200 = 824.
    const POINT p = g_t::place_popup(c.r, c.size, c.work, c.margin, c.side);
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
  }
}

TEST_F(popupmenu_test, a_submenu_that_does_not_fit_at_the_right_opens_left_of_its_row) {
  MONITORINFO monitor = {sizeof(monitor)};
  ::GetMonitorInfoW(::MonitorFromWindow(mw.frame.get(), MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Shown once only to measure its width, from which the second position is worked out.
  menu.popup(owner.frame.get(), 0, 480, nullptr);
  RECT top;
  ::GetWindowRect(menu.hwnd(), &top);
  menu.hide();
  const LONG x = monitor.rcWork.right - (top.right - top.left) - 2;  // the menu itself just fits
  menu.popup(owner.frame.get(), x, 480, nullptr);
  ::GetWindowRect(menu.hwnd(), &top);
  // If the menu itself had been moved, the submenu's position would prove nothing, so the test
  // stops here.
  ASSERT_EQ(top.left, x);
  menu.show_submenu(t::sub_row);
  popupmenu_t* sub = menu.items[t::sub_row].sub;
  ASSERT_TRUE(sub->active);
  RECT inner;
  ::GetWindowRect(sub->hwnd(), &inner);
  EXPECT_EQ(inner.right, top.left) << "left of the row";
  // The border is left out on purpose. The submenu starts one border above the row, and its own
  // border then brings its first row level with it.
  POINT row_top = {0, menu.get_y(t::sub_row)};
  ::ClientToScreen(menu.hwnd(), &row_top);
  EXPECT_EQ(inner.top, row_top.y) << "its first row beside the row that opened it";
}

TEST_F(popupmenu_test, a_64_pixel_strip_draws_16_pixel_images_at_96_dpi_and_24_at_144) {
  // An all-white strip of four 64-pixel cells: the image box is the only white on the dark menu.
  ID2D1DCRenderTarget* rt = g_t::dx11_t::inst()->d2d_render_target.get();
  std::vector<uint32_t> white(256 * 64, 0xFFFFFFFF);
  g_t::com_ptr_t<ID2D1Bitmap> strip;
  const D2D1_BITMAP_PROPERTIES props = {{DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED}, 96, 96};
  // The pitch is in bytes: 256 pixels of 4 bytes make 1024 for each line.
  ASSERT_TRUE(SUCCEEDED(rt->CreateBitmap({256, 64}, white.data(), 256 * 4, props, strip.put())));
  for (int dpi : {96, 144}) {
    popupmenu_t pictured(owner.frame.get(), &mw);
    pictured.items.push_back({L"", L"", 1, 2});
    pictured.set_image(strip.get(), strip.get());
    pictured.change_dpi(dpi);
    pictured.popup(owner.frame.get(), 200, 500, nullptr);
    ::UpdateWindow(pictured.hwnd());
    RECT rc;
    ::GetClientRect(pictured.hwnd(), &rc);
    // Reads the menu's own back buffer rather than the screen, so a window lying over the menu
    // cannot change the result.
    const t::capture_t shot = t::capture_dc(pictured.back_dc.dc.get(), pictured.back_dc.img_w, pictured.back_dc.img_h);
    // The box starts inside out, so the first white pixel sets all four sides. If none is found,
    // the width comes out negative and the checks below fail.
    int left = rc.right, right = -1, top = rc.bottom, bottom = -1;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x)
        if (t::red(shot.at(x, y)) > 200 && t::green(shot.at(x, y)) > 200 && t::blue(shot.at(x, y)) > 200) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // 96 * 16 / 96 is 16 and 144 * 16 / 96 is 24.
    EXPECT_EQ(pictured.image_size, dpi * 16 / 96);
    EXPECT_EQ(right - left + 1, dpi * 16 / 96) << dpi << " DPI";
    EXPECT_EQ(bottom - top + 1, dpi * 16 / 96) << dpi << " DPI";
    EXPECT_EQ(left, pictured.border + pictured.pad_x) << dpi << " DPI";
    pictured.hide();
  }
}

TEST_F(popupmenu_test, up_and_down_skip_separators_but_not_disabled_rows_and_wrap) {
  // Rows: 0 "open", 1 separator, 2 disabled, 3 submenu, 4 "last".
  struct {
    const char* what;
    int from;
    WPARAM key;
    int to;
  } cases[] = {
      {"up from no highlight", -1, VK_UP, 4},   {"down from no highlight", -1, VK_DOWN, 0},
      {"down over the separator", 0, VK_DOWN, 2}, {"up over the separator", 2, VK_UP, 0},
      {"down wraps to the top", 4, VK_DOWN, 0},   {"up wraps to the bottom", 0, VK_UP, 4},
  };
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  for (auto c : cases) {
    // Each case sets its own starting row, so it does not depend on where the one before it ended.
    menu.hover = c.from;
    // The key is addressed to the main window, not to the menu, which sees it through its hook
    // while it is shown.
    t::deliver(mw.frame.get(), WM_KEYDOWN, c.key);
    EXPECT_EQ(menu.hover, c.to) << c.what;
  }
}

TEST_F(popupmenu_test, enter_chooses_only_an_enabled_row_pressed_anew) {
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  // Bit 30 of a WM_KEYDOWN lparam says that the key was already down, which marks an auto-repeat.
  const LPARAM repeat = 1 << 30;
  menu.hover = t::disabled_row;
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_RETURN);
  EXPECT_TRUE(menu.active) << "a disabled row";
  menu.hover = t::first_row;
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_RETURN, repeat);
  EXPECT_TRUE(menu.active) << "auto-repeat";
  // Checked before the real key press, so neither the disabled row nor the repeat can have sent
  // the command counted at the end.
  EXPECT_EQ(owner.count(WM_COMMAND), 0u);
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_RETURN);
  EXPECT_FALSE(menu.active);
  EXPECT_EQ(menu.hwnd(), nullptr) << "the window lives only while shown";
  EXPECT_EQ(commands(t::first_id), 1u);
}

TEST_F(popupmenu_test, right_opens_the_submenu_and_left_closes_it_while_the_menu_stays) {
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  popupmenu_t* sub = menu.items[t::sub_row].sub;
  menu.hover = t::sub_row;
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_RIGHT);
  ASSERT_TRUE(sub->active);
  EXPECT_TRUE(menu.sub_open);
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(sub->hover, 0) << "the deepest menu takes the keys";
  EXPECT_EQ(menu.hover, t::sub_row);
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_LEFT);
  EXPECT_FALSE(sub->active);
  EXPECT_TRUE(menu.active);
  // The submenu's notice to its parent has to be processed before sub_open can be checked.
  t::pump_through_hooks();
  EXPECT_FALSE(menu.sub_open) << "the submenu told its parent";
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(menu.hover, t::last_row) << "the menu takes the keys again";
}

TEST_F(popupmenu_test, popup_block_answers_by_its_rows_and_dismissals) {
  // No rows: nothing is shown.
  popupmenu_t empty(owner.frame.get(), &mw);
  // popup_block returns only when the menu is closed, so the input for each later case is queued
  // before the call.
  RECT at = below(200, 480);
  EXPECT_EQ(empty.popup_block(owner.frame.get(), &at, false, nullptr), -1);
  EXPECT_EQ(empty.hwnd(), nullptr);

  // A click on another window dismisses it.
  ::PostMessageW(elsewhere.frame.get(), WM_LBUTTONDOWN, MK_LBUTTON, t::at(5, 5));
  EXPECT_EQ(menu.popup_block(owner.frame.get(), &at, false, nullptr), -1);
  EXPECT_EQ(menu.hwnd(), nullptr);

  // A row of the submenu, reached with the keys.
  for (WPARAM key : {VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN})
    ::PostMessageW(mw.frame.get(), WM_KEYDOWN, key, 0);
  // Up wraps to row 4, up again reaches row 3, and right opens its submenu. Down twice goes to
  // rows 0 and 1 there, and enter chooses the second one.
  EXPECT_EQ(menu.popup_block(owner.frame.get(), &at, false, nullptr), t::inner_second_id);

  // A click on a row of the top menu.
  mw.answer = [this](UINT message, WPARAM, LPARAM) -> LRESULT {
    // The click is sent from a handler that runs inside the modal loop, because the menu's window
    // exists only then.
    if (message == WM_APP + 1) ::SendMessageW(menu.hwnd(), WM_LBUTTONUP, 0, row(menu, t::last_row));
    return 0;
  };
  ::PostMessageW(mw.frame.get(), WM_APP + 1, 0, 0);
  EXPECT_EQ(menu.popup_block(owner.frame.get(), &at, false, nullptr), t::last_id);

  EXPECT_EQ(owner.count(WM_COMMAND), 0u) << "a modal menu answers instead of sending";
  EXPECT_FALSE(quit_pending()) << "the answers are no quit of the thread";
  // Level 0 means outside the modal loop. The submenu is checked as well, since it took part in
  // one of the runs above.
  for (popupmenu_t* m : {&menu, menu.items[t::sub_row].sub}) EXPECT_EQ(m->level, 0);
}

TEST_F(popupmenu_test, a_quit_the_modal_menu_did_not_post_dismisses_it_and_reaches_the_outer_loop) {
  RECT at = below(200, 480);
  ::PostQuitMessage(42);
  // The quit is already pending when the menu opens, so its loop ends without a choice and answers
  // -1.
  EXPECT_EQ(menu.popup_block(owner.frame.get(), &at, false, nullptr), -1);
  EXPECT_EQ(menu.hwnd(), nullptr);
  WPARAM code = 0;
  // The inner loop has consumed the quit, so it must be posted again with the same code, or the
  // outer loop would never end.
  ASSERT_TRUE(quit_pending(&code)) << "posted again";
  EXPECT_EQ(code, 42u);
}

TEST_F(popupmenu_test, an_exception_in_the_modal_loop_leaves_the_menu_closed_and_outside_the_loop) {
  mw.answer = [](UINT message, WPARAM, LPARAM) -> LRESULT {
    // An exception must not unwind through the system code that called the window procedure.
    // call_for_loop holds it back, and it comes out of popup_block instead.
    return g_t::call_for_loop([message]() -> LRESULT {
      if (message == throw_request) throw std::runtime_error("handler failed");
      return 0;
    });
  };
  ::PostMessageW(mw.frame.get(), throw_request, 0, 0);
  RECT at = below(200, 480);
  EXPECT_THROW(menu.popup_block(owner.frame.get(), &at, false, nullptr), std::runtime_error)
      << "the parked exception is not lost";
  EXPECT_EQ(menu.hwnd(), nullptr);
  // A level left over from the interrupted loop would make the next, non-modal menu behave as a
  // modal one.
  for (popupmenu_t* m : {&menu, menu.items[t::sub_row].sub}) EXPECT_EQ(m->level, 0);

  // Later, shown non-modally, a click sends its command and posts no quit.
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  ::SendMessageW(menu.hwnd(), WM_LBUTTONUP, 0, row(menu, t::first_row));
  EXPECT_EQ(commands(t::first_id), 1u);
  EXPECT_FALSE(quit_pending());
}

TEST_F(popupmenu_test, a_non_modal_submenu_command_travels_to_the_top_menu_s_owner) {
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  menu.show_submenu(t::sub_row);
  popupmenu_t* sub = menu.items[t::sub_row].sub;
  ASSERT_TRUE(sub->active);
  ::SendMessageW(sub->hwnd(), WM_LBUTTONUP, 0, row(*sub, 0));
  EXPECT_EQ(commands(t::inner_first_id), 1u);
  EXPECT_FALSE(menu.active);
  EXPECT_FALSE(sub->active);
  // The command passes from the submenu to the top menu and on to the owner given to popup.
  EXPECT_EQ(mw.count(WM_COMMAND), 0u) << "the owner, not the main window";
  t::pump_messages(0);
  // Two menus closed but the owner hears of one, because the submenu reports to its parent.
  EXPECT_EQ(owner.count(g_t::menu_hidden_message), 1u) << "the top menu told its owner it hid";
}

TEST_F(popupmenu_test, the_channel_divider_s_form_sends_a_chosen_row_and_a_submenu_row_to_its_owner_with_lparam_0) {
  for (bool from_submenu : {false, true}) {
    // The counts below expect exactly one command in each round, so the first round's must be
    // cleared.
    owner.received.clear();
    // This overload takes the point first and the window that receives the commands last.
    menu.popup(200, 480, owner.frame.get());
    ASSERT_TRUE(menu.active);
    EXPECT_EQ(menu.owner, owner.frame.get());
    popupmenu_t* chosen = &menu;
    int index = t::first_row;
    if (from_submenu) {
      menu.show_submenu(t::sub_row);
      chosen = menu.items[t::sub_row].sub;
      index = 1;
    }
    ::SendMessageW(chosen->hwnd(), WM_LBUTTONUP, 0, row(*chosen, index));
    EXPECT_EQ(commands(from_submenu ? t::inner_second_id : t::first_id), 1u) << from_submenu;
    // Together with the line above, this shows that the expected command was the only one sent.
    EXPECT_EQ(owner.count(WM_COMMAND), 1u) << from_submenu;
    EXPECT_EQ(mw.count(WM_COMMAND), 0u) << from_submenu;
  }
}

TEST_F(popupmenu_test, clicks_on_separators_disabled_rows_and_submenu_rows_choose_nothing) {
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  // The menu stays open through all three clicks, so one popup serves the whole loop.
  for (int r : {t::separator_row, t::disabled_row, t::sub_row}) {
    ::SendMessageW(menu.hwnd(), WM_LBUTTONUP, 0, row(menu, r));
    EXPECT_TRUE(menu.active) << "row " << r;
  }
  EXPECT_EQ(owner.count(WM_COMMAND), 0u);
}

TEST_F(popupmenu_test, a_click_on_the_owner_keeps_the_menu_and_a_click_elsewhere_closes_it) {
  // Each case names the window that gets the message and whether the menu outlives it. Only
  // presses outside the owner close it, on the caption as well as in the client area.
  struct {
    const char* what;
    HWND target;
    UINT message;
    bool stays;
  } cases[] = {
      {"left press on the owner", owner.frame.get(), WM_LBUTTONDOWN, true},
      {"wheel elsewhere", elsewhere.frame.get(), WM_MOUSEWHEEL, true},
      {"mouse move elsewhere", elsewhere.frame.get(), WM_MOUSEMOVE, true},
      {"right press elsewhere", elsewhere.frame.get(), WM_RBUTTONDOWN, false},
      {"caption click elsewhere", elsewhere.frame.get(), WM_NCLBUTTONDOWN, false},
      {"left press on the main window", mw.frame.get(), WM_LBUTTONDOWN, false},
  };
  for (auto c : cases) {
    menu.popup(owner.frame.get(), 200, 480, nullptr);
    // With the submenu open, a closing click has to take down both levels.
    menu.show_submenu(t::sub_row);
    t::deliver(c.target, c.message, 0, t::at(5, 5));
    EXPECT_EQ(menu.active, c.stays) << c.what;
    if (!c.stays) {
      EXPECT_FALSE(menu.items[t::sub_row].sub->active) << c.what;
    }
    // Closes the menu in the cases where it stayed, so the next one starts afresh.
    menu.hide();
  }
  // A click inside the submenu leaves the menu above it open.
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  menu.show_submenu(t::sub_row);
  t::deliver(menu.items[t::sub_row].sub->hwnd(), WM_LBUTTONDOWN, 0, t::at(5, 5));
  EXPECT_TRUE(menu.active);
}

TEST_F(popupmenu_test, the_window_and_its_hook_live_only_while_the_menu_is_shown) {
  EXPECT_EQ(menu.hwnd(), nullptr) << "none before the first popup";
  {
    t::plain_main_window_t doomed(3, {100, 780, 300, 980});
    // Declared after its main window, so it is destroyed first, although its window is already
    // gone by then.
    popupmenu_t owned(owner.frame.get(), &doomed);
    t::fill_test_menu(owned);
    owned.popup(owner.frame.get(), 200, 480, nullptr);
    HWND window = owned.hwnd();
    EXPECT_EQ(::GetWindow(window, GW_OWNER), doomed.frame.get()) << "owned by its main window";
    // The main window goes first and takes the menu's window with it.
    doomed.frame.reset();
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_FALSE(owned.active);
    // Set to no highlight, so that a hook still at work would show by moving it to row 0.
    owned.hover = -1;
    t::deliver(mw.frame.get(), WM_KEYDOWN, VK_DOWN);
    EXPECT_EQ(owned.hover, -1) << "its hook went with the window";
    // Removes the shadow windows kept for this main window before the object itself goes out of
    // scope.
    g_t::shadow_window_t::destroy_all(&doomed);
  }
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  menu.hide();
  t::deliver(mw.frame.get(), WM_KEYDOWN, VK_DOWN);
  EXPECT_EQ(menu.hover, -1) << "hidden: the hook is gone";
}

TEST_F(popupmenu_test, a_row_shows_the_name_of_its_command_s_first_key_binding_only) {
  // Two bindings share first_id, and the row must show CTRL+S, the earlier one, and not F5.
  // last_id has none, so its row stays without a shortcut.
  t::key_bindings_scope_t keys({{t::first_id, WM_KEYDOWN, 'S', 0, 1, 0},
                                {t::first_id, WM_KEYDOWN, VK_F5, 0, 0, 0},
                                {t::inner_first_id, WM_KEYDOWN, VK_F7, 0, 0, 0}});
  menu.update_shortcut();
  EXPECT_EQ(menu.items[t::first_row].shortcut, L"CTRL+S");
  EXPECT_EQ(menu.items[t::last_row].shortcut, L"") << "no binding";
  EXPECT_EQ(menu.items[t::separator_row].shortcut, L"");
  EXPECT_EQ(menu.items[t::sub_row].sub->items[0].shortcut, L"F7") << "submenus too";
  EXPECT_GT(menu.shortcut_x, 0);
}

TEST_F(popupmenu_test, metrics_follow_the_dpi_and_rows_are_hit_with_the_line_between_them_above) {
  EXPECT_EQ(menu.get_stride(t::separator_row), 9);
  EXPECT_EQ(menu.get_stride(t::first_row), 24);
  menu.popup(owner.frame.get(), 200, 480, nullptr);
  RECT rc;
  ::GetClientRect(menu.hwnd(), &rc);
  // The five strides between a 2-pixel border at the top and at the bottom, 109 in all.
  EXPECT_EQ(rc.bottom, 2 + 24 + 9 + 24 + 24 + 24 + 2);
  // Row 0 answers for y 2 to 26: its 24 pixels and the line below it. Row 1 therefore starts at 27
  // and row 2 at 36. The borders belong to no row, so x 1 and the last two columns and lines give
  // -1.
  struct {
    int x, y, row;
  } cases[] = {{1, 10, -1}, {2, 2, 0}, {2, 26, 0}, {2, 27, 1}, {2, 35, 1}, {2, 36, 2}, {rc.right - 3, 50, 2},
               {rc.right - 2, 50, -1}, {10, rc.bottom - 3, 4}, {10, rc.bottom - 2, -1}};
  for (auto c : cases) EXPECT_EQ(menu.hit_test(c.x, c.y), c.row) << c.x << "," << c.y;
  menu.hide();
  // All metrics grow by 144 / 96 = 1.5, so the border goes from 2 to 3.
  menu.change_dpi(144);
  EXPECT_EQ(menu.pad_x, 9);
  EXPECT_EQ(menu.pad_y, 6);
  EXPECT_EQ(menu.arrow_w, 24);
  EXPECT_EQ(menu.border, 3);
  EXPECT_EQ(menu.image_size, 24);
  EXPECT_EQ(menu.items[t::sub_row].sub->pad_x, 9) << "submenus follow";
}

}  // namespace
