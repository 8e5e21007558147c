// The profile editor on the fixture profile, captured at the top and scrolled to the end, saved as
// "profile_editor_top.bmp" and "profile_editor_end.bmp" beside the tests.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/app_name.h"
#include "core/settings/chd_file.h"
#include "settings/profiles/ch_div_config.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::ch_div_config_t;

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

}  // namespace
