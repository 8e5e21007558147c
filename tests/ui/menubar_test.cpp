// Menu bar: the Alt key and the main window's activation, keyboard and mouse selection, sliding between
// pull-downs, commands posted to the main window and the lookup of menu items.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "tests/ui/menu_test_support.h"
#include "ui/widgets/menus/menubar.h"

namespace {

using g_t::menubar_t;
using g_t::popupmenu_t;
namespace t = g_t::test;

// Runs a menu bar in a real window, partly by key and mouse messages and partly by direct calls,
// and reads its state back: hot is the selected title, open the one whose menu shows, both -1 for
// none. The fixture gives it three titles, the first with the shared test menu and its submenu.
// Some effects are there at once, while the focus change, the hide notice of a menu and the chosen
// command arrive through the message queue. Where a test pumps messages therefore matters, and
// some checks stand before the pump on purpose.
constexpr int view_id = 201, help_id = 301;

class menubar_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  menubar_test() {
    auto* file = new popupmenu_t(bar.hwnd(), &mw);
    t::fill_test_menu(*file);
    auto* view = new popupmenu_t(bar.hwnd(), &mw);
    view->items = {{L"view", L"", view_id}};
    auto* help = new popupmenu_t(bar.hwnd(), &mw);
    help->items = {{L"help", L"", help_id}};
    bar.items = {{L"File", file}, {L"View", view}, {L"Help", help}};
    // 96 dpi is the 100 % scale of Windows. It is set before calc_height() is asked for the
    // window's height.
    bar.change_dpi(96);
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 400, bar.calc_height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // An ordinary child window that holds the focus before each test, so that there is something
    // for the bar to give the focus back to.
    target.reset(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 100, 50, 50, mw.frame.get(), nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr));
    t::activate(mw.frame.get());
    ::SetFocus(target.get());
  }
  ~menubar_test() override {
    // The selection ends first and the messages this leaves behind are handled while the bar and
    // the main window still exist; the shadow windows go last.
    bar.end_select();
    t::pump_messages(0);
    g_t::shadow_window_t::destroy_all(&mw);
  }

  // The middle of a title in client coordinates, packed as the lparam of a mouse message.
  LPARAM title(int index) const {
    RECT r;
    bar.get_rect(index, &r);
    return t::at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  popupmenu_t* pm(int index) const { return bar.items[index].pm; }
  // Keys go to the bar's window even while a menu is open; the tests then check that the menu acts
  // on them and the bar does not.
  void key(WPARAM k) { t::deliver(bar.hwnd(), WM_KEYDOWN, k); }

  // The order of these members matters: the bar and the target are children of the main window's
  // frame, and being declared after it they are destroyed before it.
  t::plain_main_window_t mw{0, {100, 450, 600, 750}};
  menubar_t bar{mw.frame.get(), &mw};
  g_t::window_t target;
};

// Both extra windows are top-level windows of the same program, but only one is entered as
// popup_host. So belonging to the program is not enough for Alt to select.
TEST_F(menubar_test, alt_selects_only_while_the_main_window_or_its_fly_out_host_is_active) {
  t::plain_main_window_t host(4, {100, 780, 300, 880}), other(5, {320, 780, 520, 880});
  mw.popup_host = host.frame.get();
  struct {
    const char* what;
    HWND active;
    bool selects;
  } cases[] = {
      {"main window", mw.frame.get(), true},
      {"fly-out host", host.frame.get(), true},
      {"another top-level window of the program", other.frame.get(), false},
  };
  for (auto c : cases) {
    t::activate(c.active);
    // Windows may refuse an activation, and the row would then test the wrong window, so the test
    // stops here.
    ASSERT_EQ(::GetActiveWindow(), c.active) << c.what;
    bar.do_alt(target.get());
    EXPECT_EQ(bar.alt_mode, c.selects) << c.what;
    EXPECT_EQ(bar.selecting, c.selects) << c.what;
    EXPECT_EQ(bar.hot, c.selects ? 0 : -1) << c.what;
    EXPECT_EQ(mw.popup_locked, c.selects) << c.what << ": the fly-out stays while the bar selects";
    // do_alt() on a bar that is already selecting would end the selection, so each row has to
    // start from an unselected bar.
    bar.end_select();
    EXPECT_FALSE(mw.popup_locked);
  }
}

TEST_F(menubar_test, alt_alt_ends_the_selection_and_gives_the_focus_back) {
  bar.do_alt(target.get());
  t::pump_messages(0);  // the bar takes the focus by a deferred change
  EXPECT_EQ(::GetFocus(), bar.hwnd());
  EXPECT_NE(bar.shadow, nullptr) << "the first title glows";
  // The window passed here is the bar itself, since it has the focus. It must not replace the
  // target remembered from the first call, or the focus would come back to the bar.
  bar.do_alt(::GetFocus());
  EXPECT_FALSE(bar.alt_mode);
  EXPECT_FALSE(bar.selecting);
  EXPECT_EQ(bar.hot, -1);
  EXPECT_EQ(bar.shadow, nullptr);
  EXPECT_EQ(::GetFocus(), target.get());
  EXPECT_FALSE(mw.popup_locked);
}

// With three titles, Left from 0 goes to 2 and Right from 2 goes to 0.
TEST_F(menubar_test, left_and_right_wrap_round_the_titles_and_down_opens_the_menu) {
  bar.do_alt(target.get());
  t::pump_messages(0);
  struct {
    WPARAM key;
    int hot;
  } steps[] = {{VK_LEFT, 2}, {VK_RIGHT, 0}, {VK_RIGHT, 1}, {VK_RIGHT, 2}, {VK_RIGHT, 0}};
  for (auto s : steps) {
    key(s.key);
    EXPECT_EQ(bar.hot, s.hot) << (s.key == VK_LEFT ? "left" : "right");
  }
  key(VK_DOWN);
  ASSERT_TRUE(pm(0)->active);
  EXPECT_TRUE(bar.popup_open);
  // Left closes the menu and keeps the title; then Right and Down open the next one.
  key(VK_LEFT);
  EXPECT_FALSE(pm(0)->active);
  EXPECT_EQ(bar.hot, 0) << "the open menu took the key";
  // popup_open is checked only after the pump, because the closed menu reports its hiding through
  // a later message.
  t::pump_through_hooks();
  EXPECT_FALSE(bar.popup_open);
  key(VK_RIGHT);
  key(VK_DOWN);
  EXPECT_TRUE(pm(1)->active);
}

TEST_F(menubar_test, with_a_menu_open_the_mouse_slides_between_titles_and_off_them_keeps_the_menu) {
  t::deliver(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, title(0));
  ASSERT_TRUE(pm(0)->active);
  EXPECT_EQ(bar.open, 0);
  EXPECT_TRUE(bar.selecting);
  // No button is held: with a menu open, moving onto another title is enough to change menus.
  t::deliver(bar.hwnd(), WM_MOUSEMOVE, 0, title(1));
  EXPECT_FALSE(pm(0)->active);
  EXPECT_TRUE(pm(1)->active);
  EXPECT_EQ(bar.open, 1);
  // The late notice belongs to menu 0. If the bar took it for the open menu, popup_open would drop
  // although menu 1 is showing.
  t::pump_through_hooks();
  EXPECT_TRUE(bar.popup_open) << "the first menu's hide notice arrives after the second opened";
  key(VK_DOWN);
  EXPECT_EQ(pm(1)->hover, 0) << "the open menu alone takes the keys";
  // x = 390 is near the right end of the 400 pixel bar, past the three titles.
  t::deliver(bar.hwnd(), WM_MOUSEMOVE, 0, t::at(390, 5));
  EXPECT_TRUE(pm(1)->active) << "off the titles";
  EXPECT_EQ(bar.hot, -1);
  // A click on a title while a menu is open closes it and opens none.
  t::deliver(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, title(2));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(pm(i)->active) << i;
  EXPECT_EQ(bar.open, -1);
}

// The click ends the selection and closes the menus at once, but the command only waits in the
// queue: the count is 0 right after the click and exactly 1 after the pump.
TEST_F(menubar_test, a_chosen_row_reaches_the_main_window_as_a_posted_command) {
  struct {
    const char* what;
    int id;
    bool in_submenu;
  } cases[] = {{"row of the pull-down", t::first_id, false}, {"row of its submenu", t::inner_second_id, true}};
  for (auto c : cases) {
    mw.received.clear();
    t::deliver(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, title(0));
    popupmenu_t* menu = pm(0);
    if (c.in_submenu) {
      // The submenu is opened by a direct call, so the test does not depend on hovering and its
      // delay.
      menu->show_submenu(t::sub_row);
      menu = menu->items[t::sub_row].sub;
    }
    const int row = c.in_submenu ? 1 : t::first_row;
    ::SendMessageW(menu->hwnd(), WM_LBUTTONUP, 0,
                   t::at(menu->border + 20, menu->border + menu->get_y(row) + menu->get_stride(row) / 2));
    EXPECT_EQ(mw.count(WM_COMMAND), 0u) << c.what << ": posted, not sent";
    EXPECT_FALSE(bar.selecting) << c.what;
    EXPECT_FALSE(pm(0)->active) << c.what;
    t::pump_messages(0);
    ASSERT_EQ(mw.count(WM_COMMAND), 1u) << c.what;
    for (const t::received_t& r : mw.received)
      if (r.message == WM_COMMAND) {
        // wparam is the bare id, with a high word of 0, and lparam is 0, which is how Windows
        // reports a menu command.
        EXPECT_EQ(r.wparam, static_cast<WPARAM>(c.id)) << c.what;
        EXPECT_EQ(r.lparam, 0) << c.what;
      }
  }
}

TEST_F(menubar_test, a_click_outside_the_bar_and_its_menus_ends_the_selection) {
  // A top-level window that belongs neither to the bar nor to its menus.
  t::plain_main_window_t other(5, {320, 780, 520, 880});
  t::deliver(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, title(0));
  pm(0)->show_submenu(t::sub_row);
  t::deliver(pm(0)->items[t::sub_row].sub->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, t::at(5, 5));
  EXPECT_TRUE(bar.selecting) << "inside a submenu of the bar's menu";
  t::deliver(other.frame.get(), WM_LBUTTONDOWN, MK_LBUTTON, t::at(5, 5));
  EXPECT_FALSE(bar.selecting);
  EXPECT_FALSE(pm(0)->active);
}

// get_pm_item returns the address of the item inside the bar's own menus, not a copy, and null for
// an id that no menu has.
TEST_F(menubar_test, get_pm_item_searches_every_title_s_menu_and_its_submenus_and_context_menus_copy_their_states) {
  struct {
    int id;
    popupmenu_t::item_t* expected;
  } cases[] = {
      {t::first_id, &pm(0)->items[t::first_row]},
      {t::inner_second_id, &pm(0)->items[t::sub_row].sub->items[1]},
      {help_id, &pm(2)->items[0]},
      {999, nullptr},
  };
  for (auto c : cases) EXPECT_EQ(bar.get_pm_item(c.id), c.expected) << c.id;

  // A context menu mirrors the states of the bar's items, in its submenus too.
  pm(0)->items[t::sub_row].sub->items[1].state = 1;
  popupmenu_t context(mw.frame.get(), &mw);
  auto* sub = new popupmenu_t(mw.frame.get(), &mw);
  sub->items = {{L"inner second", L"", t::inner_second_id}};
  context.items = {
      {L"disabled", L"", t::disabled_id}, {L"more", L"", t::sub_id, -1, sub}, {L"own", L"", 999, -1, nullptr, 1}};
  // States are matched by id: "disabled" takes -1 from the bar's row, and "inner second" takes the
  // 1 set just above, although it sits in a submenu on both sides.
  context.update(&bar);
  EXPECT_EQ(context.items[0].state, -1);
  EXPECT_EQ(sub->items[0].state, 1);
  EXPECT_EQ(context.items[2].state, 1) << "not in the bar: unchanged";
}

TEST_F(menubar_test, titles_are_hit_left_to_right_and_the_height_follows_the_font) {
  EXPECT_EQ(bar.calc_height(), bar.text_h + 8);
  EXPECT_GT(bar.text_h, 0);
  int x = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bar.get_item_pos_x(i), x);
    // The left edge of a title already belongs to it, so after the loop x is the first position
    // past the last title.
    EXPECT_EQ(bar.hit_test(x, 2), i);
    x += bar.items[i].width;
  }
  EXPECT_EQ(bar.hit_test(x, 2), -1) << "right of the last title";
  EXPECT_EQ(bar.hit_test(1, bar.calc_height()), -1) << "below the bar";
  RECT none;
  // 3 is one past the last title. The rectangle is not initialised here, so get_rect has to write
  // an empty one itself.
  bar.get_rect(3, &none);
  EXPECT_TRUE(::IsRectEmpty(&none));
}

}  // namespace
