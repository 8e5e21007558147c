// The real channel-divider program in a sandbox with its settings window: command 9 opens it with eight
// pages at the root and none selected, and raises it when open; over a main window at the screen's
// top-left corner it stays on the screen; screenshots of its three own pages are saved beside the tests;
// the program's end with the window open keeps what its pages show.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "tests/core/settings/settings_files.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::test::process_t;

constexpr int settings_command = 9;

struct ch_div_config_program : ::testing::Test {
  g_t::test::sandbox_t box{"chcfg"};
  std::wstring exe = box.install(L"velkin_player_ch_div.exe");
  std::wstring settings = box.user_dir() + L"config_ch_div.ini";
  process_t p;
  HWND main = nullptr;

  void start(const std::wstring& keys) {
    box.make_user_dir();
    g_t::test::write_utf16(settings, L"[application]\nver=2\nis_transparent=0\n" + keys);
    ASSERT_TRUE(p.start(exe));
    main = g_t::test::wait_for_window(L"velkin_player_ch_div_main_window_t", L"velkin player ch div", 20000, p.id());
    ASSERT_NE(main, nullptr);
  }
  HWND open_settings() {
    ::SendMessageW(main, WM_COMMAND, settings_command, 0);
    return g_t::test::wait_for_window(L"config_window_t", L"config", 10000, p.id());
  }
  static HWND tree_of(HWND window) { return ::FindWindowExW(window, nullptr, WC_TREEVIEWW, nullptr); }
  static std::vector<HTREEITEM> roots(HWND tree) {
    std::vector<HTREEITEM> items;
    auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    while (item) {
      items.push_back(item);
      item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
    }
    return items;
  }
  void end() {
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 0xFFFF;
    EXPECT_TRUE(p.wait(15000, &code));
    EXPECT_EQ(code, 0u);
  }
};

TEST_F(ch_div_config_program, command_9_opens_the_eight_pages_on_screen_and_raises_the_open_window) {
  start(L"");
  ::SetWindowPos(main, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // at the top-left corner
  HWND window = open_settings();
  ASSERT_NE(window, nullptr);
  HWND tree = tree_of(window);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(roots(tree).size(), 8u);
  EXPECT_EQ(::SendMessageW(tree, TVM_GETCOUNT, 0, 0), 8);
  EXPECT_EQ(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
  RECT r;
  ::GetWindowRect(window, &r);
  EXPECT_GE(r.left, 0);
  EXPECT_GE(r.top, 0);

  ::ShowWindow(window, SW_MINIMIZE);
  ::SendMessageW(main, WM_COMMAND, settings_command, 0);
  EXPECT_FALSE(::IsIconic(window));
  EXPECT_EQ(g_t::test::wait_for_window(L"config_window_t", L"config", 1000, p.id()), window);
  end();
}

TEST_F(ch_div_config_program, screenshots_of_the_three_own_pages) {
  start(L"[player]\nplayer_audio_auto_input_mute=1\nplayer_audio_wasapi_buffer_size=250\n");
  ::SetWindowPos(main, HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
  HWND window = open_settings();
  ASSERT_NE(window, nullptr);
  ::SetWindowPos(window, HWND_TOP, 40, 120, 0, 0, SWP_NOSIZE);
  HWND tree = tree_of(window);
  const std::vector<HTREEITEM> pages = roots(tree);
  ASSERT_EQ(pages.size(), 8u);
  const struct {
    int page;
    const wchar_t* shot;
  } shots[] = {{3, L"ch_div_config_audio_input.bmp"},
               {4, L"ch_div_config_auto_input_mute.bmp"},
               {6, L"ch_div_config_output_buffer.bmp"}};
  for (auto& s : shots) {
    ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pages[s.page]));
    g_t::test::pump_messages(300);
    RECT r;
    ::GetWindowRect(window, &r);
    g_t::test::capture_t shot = g_t::test::capture_screen(r);
    shot.save_bmp(g_t::get_module_dir() + s.shot);
    // The page is drawn: not one flat colour.
    size_t differing = 0;
    for (uint32_t px : shot.pixels) differing += (px & 0xFFFFFF) != (shot.pixels[0] & 0xFFFFFF);
    EXPECT_GT(differing, shot.pixels.size() / 50) << s.page;
  }
  end();
}

TEST_F(ch_div_config_program, ending_the_program_with_the_window_open_keeps_what_its_pages_show) {
  // With the flag clear and nothing stored the input page shows take-over. The page is never shown, so
  // only a final commit stores the flag.
  start(L"[player]\nplayer_audio_input_take_over=0\n");
  ASSERT_NE(open_settings(), nullptr);
  end();
  g_t::test::ini_contents_t ini = g_t::test::parse_ini(settings);
  EXPECT_EQ(ini.at(L"player", L"player_audio_input_take_over"), L"1");
}

}  // namespace
