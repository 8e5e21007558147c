// The settings window on the key page with a binding listed, read back and saved as
// "settings_window_test.bmp" beside the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include "core/base/app_name.h"
#include "settings/general/config_pain_key.h"
#include "tests/settings/settings_test_support.h"

namespace {

class settings_screenshot_test : public g_t::test::settings_window_test_t {};

TEST_F(settings_screenshot_test, the_key_page_shows_the_tree_a_binding_and_the_capture_field) {
  const int saved_size = settings()->keys_size;
  const g_t::key_t saved_first = settings()->keys[saved_size];
  g_t::key_t quit;
  quit.command = 8;
  quit.message = WM_KEYDOWN;
  quit.subcode = 'Q';
  quit.ctrl = 1;
  settings()->keys[settings()->keys_size++] = quit;

  g_t::config_window_t* window = open();
  ::SendMessageW(window->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(window->group_items[0]));
  select(window->tree, window->page_items[3]);
  auto* pane = pane_of<g_t::config_pain_key_t>(window, 3);
  HTREEITEM general = TreeView_GetRoot(pane->tree);
  ::SendMessageW(pane->tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(general));
  select(pane->tree, pane->item_map.front().first);  // "アプリケーションを終了"
  ASSERT_GE(::SendMessageW(pane->now_list, LB_GETCOUNT, 0, 0), 1);
  ::SetForegroundWindow(window->hwnd());
  g_t::test::pump_messages(300);

  g_t::test::capture_t shot = g_t::test::capture_window(window->hwnd());
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"settings_window_test.bmp"));
  // The pane area is drawn in the button face colour, not left black.
  const uint32_t face = ::GetSysColor(COLOR_BTNFACE);
  const uint32_t face_rgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
  EXPECT_EQ(shot.at(210, 5), face_rgb);

  delete window;
  settings()->keys_size = saved_size;
  settings()->keys[saved_size] = saved_first;
  settings()->write_key_ini();
}

}  // namespace
