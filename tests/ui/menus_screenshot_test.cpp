// A menu bar with its first menu open and a submenu beside it, over a toolbar, read back from the screen
// and saved as "ui_menus_test.bmp" beside the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/app_name.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "tests/ui/menu_test_support.h"
#include "ui/device/dx11.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/menus/toolbar.h"

namespace {

using g_t::popupmenu_t;
namespace t = g_t::test;

TEST(menus_screenshot_test, a_menu_with_its_submenu_open_over_a_menu_bar_and_a_toolbar) {
  t::init_com();
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  const RECT place = {60, 560, 660, 960};
  t::plain_main_window_t mw(0, place);
  HWND frame = mw.frame.get();
  t::key_bindings_scope_t keys({{35, WM_KEYDOWN, 'N', 0, 1, 0}, {3001, WM_KEYDOWN, VK_SPACE, 0, 0, 0}});

  g_t::menubar_t bar(frame, &mw);
  auto* languages = new popupmenu_t(bar.hwnd(), &mw);
  languages->items = {{L"jpn.lang", L"", 134, -1, nullptr, 1}, {L"eng.lang", L"", 135}};
  auto* file = new popupmenu_t(bar.hwnd(), &mw);
  file->items = {{L"新しいウィンドウ", L"", 35, 51},
                 {L"", L"", -1},
                 {L"シェル通知を受け取る", L"", 33, -1, nullptr, 1},
                 {L"再生", L"", 3001, 19, nullptr, 1},
                 {L"ウィンドウを閉じる", L"", 7, 4, nullptr, -1},
                 {L"languages", L"", 36, -1, languages}};
  auto* view = new popupmenu_t(bar.hwnd(), &mw);
  view->items = {{L"ツリー", L"", 15, 26}};
  bar.items = {{L"ファイル", file}, {L"表示", view}, {L"ヘルプ", nullptr}};
  for (popupmenu_t* m : {file, languages, view}) m->set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  bar.change_dpi(96);
  bar.update_shortcut();
  ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 600, bar.calc_height(), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

  g_t::toolbar_t tools(&mw, frame);
  tools.set_image(dx->d2d_img16_bmp.get(), dx->d2d_img16_g_bmp.get());
  tools.change_dpi(96);
  tools.items = {{L"play", 3001, 19}, {L"pause", 3002, 20, 1, true}, {L"stop", 3003, 23, -1}, {L"", -1, -1},
                 {L"tree", 15, 26}};
  const SIZE size = tools.calc_size();
  ::SetWindowPos(tools.hwnd(), nullptr, 440, bar.calc_height() + 10, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);

  // The main window is active, as when the user clicks its menu bar.
  t::activate(frame);
  // The first title is clicked; the pointer then rests on the submenu row, which opens the submenu.
  RECT title;
  bar.get_rect(0, &title);
  t::deliver(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, t::at(title.left + 5, title.top + 5));
  ASSERT_TRUE(file->active);
  const int sub_row = 5;
  POINT over = {file->border + 40, file->border + file->get_y(sub_row) + file->get_stride(sub_row) / 2};
  ::ClientToScreen(file->hwnd(), &over);
  ::SetCursorPos(over.x, over.y);
  for (int i = 0; i < 20 && !languages->active; ++i) {
    t::pump_through_hooks();
    ::Sleep(10);
  }
  ASSERT_TRUE(languages->active) << "hovering the row opened its submenu";
  for (HWND w : {bar.hwnd(), tools.hwnd(), file->hwnd(), languages->hwnd()}) ::InvalidateRect(w, nullptr, FALSE);
  t::pump_messages(200);

  const RECT area = {place.left - 20, place.top - 20, place.right + 20, place.bottom};
  t::capture_t shot = t::capture_screen(area);
  shot.save_bmp(g_t::get_module_dir() + L"ui_menus_test.bmp");

  // The checked row's box is darker-pressed hover colour; a normal row's box is the menu's background.
  ASSERT_TRUE(file->active && languages->active) << "the menus closed before the screen was read";
  RECT menu_rect = {};
  ASSERT_TRUE(::GetWindowRect(file->hwnd(), &menu_rect));
  auto pixel = [&](int client_x, int client_y) {
    return shot.at(menu_rect.left + client_x - area.left, menu_rect.top + client_y - area.top);
  };
  const int box_x = file->border + 2;
  const uint32_t checked = pixel(box_x, file->border + file->get_y(2) + 2);
  const uint32_t plain = pixel(box_x, file->border + file->get_y(0) + 2);
  EXPECT_NE(checked, plain);
  EXPECT_GT(t::blue(checked), t::red(checked)) << "the hover colours are blue";
  bar.end_select();
  tools.reset();
  g_t::shadow_window_t::destroy_all(&mw);
}

}  // namespace
