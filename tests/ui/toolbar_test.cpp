// Toolbar: cell sizes at two DPIs, the hit test, clicks, toggles and right clicks, the tooltip with the key
// binding shared by a main window's toolbars, and states copied from a menu bar.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/lost_device.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "tests/ui/menu_test_support.h"
#include "ui/device/dx11.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/menus/toolbar.h"

namespace {

using g_t::toolbar_t;
namespace t = g_t::test;

// Buttons 0 "save" (1), 1 separator, 2 "toggle" (2), 3 a disabled toggle (3, right click 30); at 96 DPI
// the faces lie at x 4..27, 45..68 and 77..100, y 5..28.
constexpr int save = 0, separator = 1, toggle = 2, disabled = 3;

class toolbar_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  toolbar_test() {
    g_t::dx11_t* dx = g_t::dx11_t::inst();
    bar.set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
    bar.change_dpi(96);
    // State -1 marks a disabled button; 0 and 1 are a toggle's off and on.
    bar.items = {{L"save", 1, 19}, {L"", -1, -1}, {L"toggle", 2, 20, 0, true}, {L"off", 3, 23, -1, true, 30}};
    // Comes after the DPI and the items are set, as both go into the size.
    const SIZE size = bar.calc_size();
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    mw.received.clear();
  }
  ~toolbar_test() override {
    bar.reset();
    g_t::shadow_window_t::destroy_all(&mw);
  }

  // Points well inside the faces; anything but save and toggle gives the disabled button.
  static LPARAM on(int button) {
    return button == save ? t::at(10, 10) : button == toggle ? t::at(50, 10) : t::at(80, 10);
  }
  void click(UINT down, UINT up, LPARAM press, LPARAM release) {
    ::SendMessageW(bar.hwnd(), down, 0, press);
    ::SendMessageW(bar.hwnd(), up, 0, release);
  }
  // Counts only commands that carry this bar's window in lParam, so the same id from another
  // sender is left out.
  size_t commands(WPARAM id) const {
    size_t n = 0;
    for (const t::received_t& r : mw.received)
      n += r.message == WM_COMMAND && r.wparam == id && r.lparam == reinterpret_cast<LPARAM>(bar.hwnd());
    return n;
  }

  t::plain_main_window_t mw{0, {100, 450, 500, 750}};
  toolbar_t bar{&mw, mw.frame.get()};
};

// The numbers fit a cell of the icon plus four margins, 16 + 4 * 4 = 32 and 24 + 4 * 6 = 48, and a
// separator of two margins and a pixel, 9 and 13. At 144 DPI the whole bar is 3 * 48 + 13 = 157
// wide.
TEST_F(toolbar_test, three_buttons_and_a_separator_take_105_x_32_at_96_dpi_and_cells_of_48_at_144) {
  struct {
    int dpi, margin, icon, width, height;
  } cases[] = {{96, 4, 16, 3 * 32 + 9, 32}, {144, 6, 24, 3 * 48 + 13, 48}};
  for (auto c : cases) {
    bar.change_dpi(c.dpi);
    EXPECT_EQ(bar.margin_x, c.margin) << c.dpi;
    EXPECT_EQ(bar.icon, c.icon) << c.dpi;
    const SIZE size = bar.calc_size();
    EXPECT_EQ(size.cx, c.width) << c.dpi;
    EXPECT_EQ(size.cy, c.height) << c.dpi;
  }
  EXPECT_EQ(bar.base, 16) << "a quarter of the 64-pixel strip";
}

// The toggle's face starts at 32 + 9 + 4 = 45, after one cell, the separator and a margin. A
// disabled button is still found by the hit test, so refusing a left click is left to the click
// handling.
TEST_F(toolbar_test, the_hit_test_takes_the_face_with_its_top_edge_exclusive_and_never_a_separator) {
  struct {
    int x, y, expected;
  } cases[] = {{4, 4, -1},  {4, 5, save},  {28, 28, -1},  {27, 28, save},   {27, 29, -1},
               {3, 10, -1}, {36, 10, -1}, {44, 10, -1}, {45, 10, toggle}, {100, 10, disabled}};
  for (auto c : cases) EXPECT_EQ(bar.hit_test(c.x, c.y), c.expected) << c.x << "," << c.y;
  RECT face;
  bar.get_rect(toggle, &face);
  EXPECT_EQ(face.left, 45);
  EXPECT_EQ(face.right, 69);
  bar.get_rect(separator, &face);
  EXPECT_TRUE(::IsRectEmpty(&face));
  bar.get_rect_from_cmd(3, &face);
  EXPECT_EQ(face.left, 77);
}

// The clicks run in order on one bar, so sent is a running total for the button's command: the
// toggle goes from 0 to 1 and back and has then sent twice.
TEST_F(toolbar_test, a_toggle_flips_and_sends_on_every_click_and_a_disabled_one_does_neither) {
  struct {
    int button, state_after;
    size_t sent;
  } clicks[] = {{toggle, 1, 1}, {toggle, 0, 2}, {disabled, -1, 0}};
  for (auto c : clicks) {
    click(WM_LBUTTONDOWN, WM_LBUTTONUP, on(c.button), on(c.button));
    EXPECT_EQ(bar.items[c.button].state, c.state_after) << c.button;
    EXPECT_EQ(commands(bar.items[c.button].id), c.sent) << c.button;
    EXPECT_EQ(bar.pressed, -1);
  }
}

// A release on another button sends neither command, and one over the separator at (36, 10) leaves
// the toggle as it was.
TEST_F(toolbar_test, a_click_sends_only_when_pressed_and_released_on_one_button) {
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, on(save), on(toggle));
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, on(toggle), t::at(36, 10));
  EXPECT_EQ(mw.count(WM_COMMAND), 0u);
  EXPECT_EQ(bar.items[toggle].state, 0);
  click(WM_LBUTTONDOWN, WM_LBUTTONUP, on(save), on(save));
  EXPECT_EQ(commands(1), 1u);
}

TEST_F(toolbar_test, a_right_click_sends_the_second_command_when_there_is_one_even_on_a_disabled_button) {
  click(WM_RBUTTONDOWN, WM_RBUTTONUP, on(save), on(save));
  EXPECT_EQ(mw.count(WM_COMMAND), 0u) << "r_id 0";
  click(WM_RBUTTONDOWN, WM_RBUTTONUP, on(disabled), on(disabled));
  EXPECT_EQ(commands(30), 1u);
  // The total shows that the disabled button's own command 3 was not sent along with 30.
  EXPECT_EQ(mw.count(WM_COMMAND), 1u);
}

TEST_F(toolbar_test, the_tooltip_adds_the_command_s_key_binding_and_is_shared_by_the_main_window_s_toolbars) {
  // Command 1 has two bindings and the tooltip names only the first; command 2 has none and shows
  // its bare name.
  t::key_bindings_scope_t keys({{1, WM_KEYDOWN, 'S', 0, 1, 0}, {1, WM_KEYDOWN, VK_F2, 0, 0, 0}});
  struct {
    int button;
    const wchar_t* text;
  } cases[] = {{save, L"save (CTRL+S)"}, {toggle, L"toggle"}};
  for (auto c : cases) {
    ::SendMessageW(bar.hwnd(), WM_MOUSEMOVE, 0, t::at(2, 2));  // a gap: no button
    ::SendMessageW(bar.hwnd(), WM_MOUSEMOVE, 0, on(c.button));
    EXPECT_EQ(bar.tooltips->impl->text, c.text);
    EXPECT_NE(bar.shadow, nullptr) << "the button glows when the pointer comes from a gap";
  }
  // A second toolbar on the same main window gets the tooltip already made, not one of its own.
  toolbar_t second(&mw, mw.frame.get());
  EXPECT_EQ(second.tooltips->impl, bar.tooltips->impl);
  EXPECT_TRUE(second.tooltips->impl->quick_repeat);
}

TEST_F(toolbar_test, update_copies_the_states_of_the_menu_bar_s_items) {
  g_t::menubar_t menus(mw.frame.get(), &mw);
  auto* pm = new g_t::popupmenu_t(menus.hwnd(), &mw);
  auto* sub = new g_t::popupmenu_t(menus.hwnd(), &mw);
  // The entry for command 2 sits one level down, under "more", so update has to search submenus to
  // turn the toggle's state from 0 to 1.
  sub->items = {{L"toggle", L"", 2, -1, nullptr, 1}};
  pm->items = {{L"save", L"", 1, -1, nullptr, -1}, {L"more", L"", 50, -1, sub}};
  menus.items = {{L"File", pm}};
  bar.update(&menus);
  EXPECT_EQ(bar.items[save].state, -1);
  EXPECT_EQ(bar.items[toggle].state, 1) << "found in a submenu";
  EXPECT_EQ(bar.items[disabled].state, -1) << "no menu item: unchanged";
}

// The bar draws through the toolkit's shared render target with the device's image strip: after a lost
// device it draws with the new device's target and strip, and looks as before.
TEST_F(toolbar_test, after_a_lost_device_the_bar_shows_its_buttons_again_on_the_new_device) {
  ::ShowWindow(bar.hwnd(), SW_SHOWNA);
  ::RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const t::capture_t before = t::capture_window(bar.hwnd());
  // Without this, two blank captures would compare as equal and the test could pass on an empty
  // bar.
  ASSERT_GT(before.lit_pixels(), 500);

  t::lost_device_t device;
  device.lose();
  ::RedrawWindow(bar.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // RDW_UPDATENOW paints inside the call above, so the failed draw can be counted right away.
  EXPECT_GT(device.failed_draws, 0);
  EXPECT_EQ(t::capture_window(bar.hwnd()).lit_pixels(), 0) << "the lost device left the bar blank";
  EXPECT_TRUE(device.wait_until_restored([&] { return t::capture_window(bar.hwnd()).pixels_apart(before) == 0; }));
  const g_t::dx11_t* dx = g_t::dx11_t::inst();
  // The fixture gave the bar the first device's bitmaps, so these checks hold only if the bar has
  // taken over the new ones. The device's pointers are read after the restore for the same reason.
  EXPECT_EQ(bar.rt, dx->d2d_render_target.get());
  EXPECT_EQ(bar.image.get(), dx->d2d_img16_bmp.get());
  EXPECT_EQ(bar.grey_image.get(), dx->d2d_img16_g_bmp.get());
}

}  // namespace
