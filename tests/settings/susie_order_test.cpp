// The plug-in order page: the stored order merged with the built-in adapters and the plug-in files,
// moving entries, and the commit that drops what vanished.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/clients/sandbox.h"
#include "settings/player/config_pain_susie_priority.h"
#include "tests/settings/settings_test_support.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::config_pain_susie_priority_t;
using names_t = std::vector<std::wstring>;

constexpr int priority_page = 23;

TEST(susie_order_merge, the_stored_order_is_marked_by_the_adapters_and_plug_in_files_and_the_rest_appended) {
  g_t::test::sandbox_t folder("su_order");
  const std::wstring plugins = folder.dir() + L"plugins\\";
  ::CreateDirectoryW(plugins.c_str(), nullptr);
  for (const wchar_t* name : {L"a.spi", L"b.spi", L"c.spi"}) g_t::test::write_file_bytes(plugins + name, "MZ");
  g_t::test::write_file_bytes(plugins + L"readme.txt", "not a plug-in");
  struct case_t {
    const char* what;
    names_t stored;
    names_t listed;
  } cases[] = {
      {"stored order first, then the adapters and files not stored",
       {L"b.spi", L"built-in ZIP", L"a.spi"},
       {L"b.spi", L"built-in ZIP", L"a.spi", L"built-in WIC", L"c.spi"}},
      {"a name in another case matches and shows as stored",
       {L"B.SPI", L"BUILT-IN wic", L"a.spi", L"c.spi", L"built-in ZIP"},
       {L"B.SPI", L"BUILT-IN wic", L"a.spi", L"c.spi", L"built-in ZIP"}},
      {"a name stored twice is listed once, where it first stands",
       {L"c.spi", L"a.spi", L"built-in WIC", L"built-in ZIP", L"b.spi", L"A.SPI"},
       {L"c.spi", L"a.spi", L"built-in WIC", L"built-in ZIP", L"b.spi"}},
      {"a plug-in whose file is gone is left out",
       {L"gone.spi", L"built-in WIC", L"built-in ZIP", L"a.spi", L"b.spi", L"c.spi"},
       {L"built-in WIC", L"built-in ZIP", L"a.spi", L"b.spi", L"c.spi"}},
  };
  for (const case_t& c : cases) EXPECT_EQ(config_pain_susie_priority_t::listed_names(c.stored, plugins), c.listed) << c.what;
  EXPECT_EQ(config_pain_susie_priority_t::listed_names({L"x.spi"}, folder.dir() + L"missing\\"),
            (names_t{L"built-in WIC", L"built-in ZIP"}))
      << "without a plug-in folder only the adapters are listed";
}

class susie_order_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    saved = settings()->susie_priority;
  }
  void TearDown() override {
    settings_window_test_t::TearDown();
    settings()->susie_priority = saved;
    settings()->write();
  }
  config_pain_susie_priority_t* open_pane(const names_t& stored) {
    settings()->susie_priority = stored;
    return pane_of<config_pain_susie_priority_t>(open(), priority_page);
  }
  static names_t listed(config_pain_susie_priority_t* pane) {
    names_t names;
    const int count = static_cast<int>(::SendMessageW(pane->su_list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      ::SendMessageW(pane->su_list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      names.push_back(text);
    }
    return names;
  }
  static int selected(config_pain_susie_priority_t* pane) {
    return static_cast<int>(::SendMessageW(pane->su_list, LB_GETCURSEL, 0, 0));
  }
  static void press(config_pain_susie_priority_t* pane, int id) {
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(pane->hwnd(), id)));
  }
  names_t saved;
};

TEST_F(susie_order_test, up_and_down_move_the_selected_entry_but_not_past_the_ends_and_the_commit_drops_vanished_names) {
  // No plug-in files stand beside the test program: the two adapters remain.
  config_pain_susie_priority_t* pane = open_pane({L"gone.spi", L"built-in ZIP"});
  EXPECT_EQ(window_text(pane->up_btn), L"上へ");
  EXPECT_EQ(window_text(pane->down_btn), L"下へ");
  EXPECT_EQ(window_text(pane->opt_btn), L"オプション");
  ASSERT_EQ(listed(pane), (names_t{L"built-in ZIP", L"built-in WIC"}));
  struct step_t {
    int select;  // -1: leave the selection
    int button;
    names_t after;
    int selected_after;
  } steps[] = {
      {0, 1, {L"built-in ZIP", L"built-in WIC"}, 0},   // up on the first
      {-1, 2, {L"built-in WIC", L"built-in ZIP"}, 1},  // down, and it stays selected
      {-1, 2, {L"built-in WIC", L"built-in ZIP"}, 1},  // down on the last
      {-1, 1, {L"built-in ZIP", L"built-in WIC"}, 0},  // up
  };
  for (const step_t& s : steps) {
    if (s.select >= 0) ::SendMessageW(pane->su_list, LB_SETCURSEL, s.select, 0);
    press(pane, s.button);
    EXPECT_EQ(listed(pane), s.after);
    EXPECT_EQ(selected(pane), s.selected_after);
  }
  ::SendMessageW(pane->su_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  press(pane, 1);
  press(pane, 2);
  EXPECT_EQ(listed(pane), (names_t{L"built-in ZIP", L"built-in WIC"})) << "without a selection nothing moves";
  EXPECT_EQ(settings()->susie_priority, (names_t{L"gone.spi", L"built-in ZIP"})) << "only the commit stores";
  delete g_t::config_window_t::current();  // the closing commit
  EXPECT_EQ(settings()->susie_priority, (names_t{L"built-in ZIP", L"built-in WIC"}));
}

TEST_F(susie_order_test, options_without_a_selection_start_no_plug_in_host) {
  config_pain_susie_priority_t* pane = open_pane({});
  ::SendMessageW(pane->su_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  press(pane, 3);
  g_t::lock_t l(g_t::sandbox_t::inst()->lock);
  EXPECT_EQ(g_t::sandbox_t::inst()->config_process, nullptr);
}

// Run by the test below as a program of its own, in a sandbox with the plug-in host and a stand-in
// plug-in beside it: picks the plug-in and presses "オプション", then waits for the plug-in's log.
TEST_F(susie_order_test, options_child_opens_the_configuration_of_the_selected_plug_in) {
  wchar_t flag[8] = {};
  if (!::GetEnvironmentVariableW(L"VELKIN_SUSIE_OPTIONS_CHILD", flag, 8)) GTEST_SKIP() << "started by its parent test";
  config_pain_susie_priority_t* pane = open_pane({});
  const LRESULT at = ::SendMessageW(pane->su_list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(L"tiny_picture.spi"));
  ASSERT_NE(at, LB_ERR);
  ::SendMessageW(pane->su_list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  press(pane, 3);
  const std::wstring log = g_t::get_module_dir() + L"plugins\\tiny_picture.spi.log";
  EXPECT_TRUE(g_t::test::wait_until(20000, [&] {
    return g_t::test::read_file_bytes(log).find("ConfigurationDlg 1") != std::string::npos;
  }));
}

TEST(susie_order_options, options_start_a_fresh_plug_in_host_that_opens_the_selected_plug_in_s_configuration) {
  if (::GetEnvironmentVariableW(L"VELKIN_SUSIE_OPTIONS_CHILD", nullptr, 0)) GTEST_SKIP() << "the child itself";
  g_t::test::sandbox_t box("su_opt");
  const std::wstring child = box.install(L"settings_player_panes_test.exe");
  box.install(L"velkin_player_susie_host.exe");
  ::CreateDirectoryW((box.dir() + L"plugins").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + L"tiny_picture.spi").c_str(),
                          (box.dir() + L"plugins\\tiny_picture.spi").c_str(), FALSE));
  // The test stands in for the main program whose liveness the host checks.
  g_t::handle_t app_mutex(::CreateMutexW(nullptr, TRUE, (L"Global\\" + box.app_name() + L"_mutex").c_str()));
  ::SetEnvironmentVariableW(L"VELKIN_SUSIE_OPTIONS_CHILD", L"1");
  g_t::test::process_t run;
  const bool started = run.start(child, L"\"" + child + L"\" --gtest_color=no "
                                        L"--gtest_filter=susie_order_test.options_child_*");
  ::SetEnvironmentVariableW(L"VELKIN_SUSIE_OPTIONS_CHILD", nullptr);
  ASSERT_TRUE(started);
  DWORD code = 1;
  ASSERT_TRUE(run.wait(60000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_NE(g_t::test::read_file_bytes(box.dir() + L"plugins\\tiny_picture.spi.log").find("ConfigurationDlg 1"),
            std::string::npos);
}

}  // namespace
