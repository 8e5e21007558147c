// The player's and the plug-ins' small pages: time-outs typed out of range, the full-screen check box
// stored at every click, and the extension lists with what follows each commit.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "filesys/filesys_t.h"
#include "settings/general/config_pain_exts.h"
#include "settings/general/config_pain_fullscreen.h"
#include "settings/general/config_pain_number.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_values_t;

constexpr int player_timeout_page = 13, fullscreen_page = 14, player_exts_page = 20, susie_timeout_page = 22,
              susie_exts_page = 24;

class player_panes_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    // The cast passes only the plain-values part of the settings, and saved_t's assignment then
    // copies just the five members these tests change.
    saved = *static_cast<config_values_t*>(settings());
  }
  // The base is torn down first, so a commit made while a window closes cannot overwrite the
  // restored values.
  void TearDown() override {
    settings_window_test_t::TearDown();
    settings()->player_timeout = saved.player_timeout;
    settings()->susie_timeout = saved.susie_timeout;
    settings()->player_is_exit_fullscreen = saved.player_is_exit_fullscreen;
    settings()->player_ignore_exts = saved.player_ignore_exts;
    settings()->susie_archive_ignore_exts = saved.susie_archive_ignore_exts;
    settings()->write();
    // The file system keeps its own copy of the archive extensions. Called without an argument,
    // this rebuilds it from the setting just restored, so a test's list does not stay behind.
    g_t::filesys_t::inst()->update_susie_archive_ignore_exts();
  }
  // Opens the field's typing box, types `text` and presses Enter, as the user does.
  static void type(g_t::dragging_input_t* field, const wchar_t* text) {
    ::SendMessageW(field->hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    ::SetWindowTextW(field->edit, text);
    ::SendMessageW(field->edit, WM_KEYDOWN, VK_RETURN, 0);
  }
  // SendMessage returns only after the pane has handled the commit, so a test can check the
  // outcome on its next line.
  static void commit(g_t::config_pane_t* pane) { ::SendMessageW(pane->hwnd(), g_t::pane_commit_message, 0, 0); }

  // Only the plain values are copied back; the lists of the settings stay where they are.
  struct saved_t {
    int player_timeout, susie_timeout, player_is_exit_fullscreen;
    std::wstring player_ignore_exts, susie_archive_ignore_exts;
    saved_t& operator=(const config_values_t& c) {
      player_timeout = c.player_timeout;
      susie_timeout = c.susie_timeout;
      player_is_exit_fullscreen = c.player_is_exit_fullscreen;
      player_ignore_exts = c.player_ignore_exts;
      susie_archive_ignore_exts = c.susie_archive_ignore_exts;
      return *this;
    }
  } saved{};
};

TEST_F(player_panes_test, time_outs_typed_out_of_range_are_stored_clamped_and_a_stored_600_is_written_back_as_60) {
  struct case_t {
    int page;
    int config_values_t::*setting;
    const wchar_t* key;
    const wchar_t* section;
  } cases[] = {{player_timeout_page, &config_values_t::player_timeout, L"player_timeout", L"player"},
               {susie_timeout_page, &config_values_t::susie_timeout, L"susie_timeout", L"susie"}};
  // 600 is written straight into both settings, as an older or hand-edited file could hold it. The
  // typing box would never let it through.
  for (const case_t& c : cases) settings()->*c.setting = 600;
  g_t::config_window_t* window = open();
  for (const case_t& c : cases) {
    auto* pane = pane_of<g_t::config_pain_number_t>(window, c.page);
    // The test stops here if the page has no field, since the checks below index the first one.
    ASSERT_EQ(pane->fields.size(), 1u);
    EXPECT_EQ(window_text(pane->fields[0].label), L"タイムアウト[s]:");
    EXPECT_EQ(pane->fields[0].input->get_value(), 60) << c.key;
  }
  delete window;  // never shown: the closing commit stores the clamped values
  const std::wstring ini = settings()->dir() + L"config.ini";
  for (const case_t& c : cases) {
    EXPECT_EQ(settings()->*c.setting, 60) << c.key;
    EXPECT_EQ(static_cast<int>(::GetPrivateProfileIntW(c.section, c.key, -1, ini.c_str())), 60) << c.key;
  }

  // The first window was deleted above, so the typing part opens another and fetches its panes
  // again.
  window = open();
  for (const case_t& c : cases) {
    auto* pane = pane_of<g_t::config_pain_number_t>(window, c.page);
    // The three inputs cover both limits and the inside of 1 to 60: 0 becomes 1, 61 becomes 60,
    // and 30 is kept. The settings are read straight after Enter, with the window still open.
    for (auto [typed, stored] : {std::pair{L"0", 1}, std::pair{L"61", 60}, std::pair{L"30", 30}}) {
      type(pane->fields[0].input.get(), typed);
      EXPECT_EQ(settings()->*c.setting, stored) << c.key << " typed " << typed;
    }
  }
}

TEST_F(player_panes_test, each_click_on_the_full_screen_box_flips_the_setting_at_once_and_closing_keeps_it) {
  settings()->player_is_exit_fullscreen = 0;
  g_t::config_window_t* window = open();
  auto* pane = pane_of<g_t::config_pain_player_is_exit_fullscreen_t>(window, fullscreen_page);
  EXPECT_EQ(window_text(pane->check), L"再生終了時にフルスクリーンを解除");
  // Only the notification is sent and the box itself is never pressed, so Windows does not toggle
  // it. The pane has to flip the setting and set the tick itself. Three clicks from 0 give 1, 0, 1
  // and end on a value different from the start.
  for (int expected : {1, 0, 1}) {
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), reinterpret_cast<LPARAM>(pane->check));
    EXPECT_EQ(settings()->player_is_exit_fullscreen, expected);
    EXPECT_EQ(::SendMessageW(pane->check, BM_GETCHECK, 0, 0), expected ? BST_CHECKED : BST_UNCHECKED);
  }
  delete window;  // closed while another page is shown
  EXPECT_EQ(settings()->player_is_exit_fullscreen, 1);
  // With a default of -1, an absent key cannot pass for a stored flag.
  EXPECT_EQ(static_cast<int>(::GetPrivateProfileIntW(L"player", L"player_is_exit_fullscreen", -1,
                                                     (settings()->dir() + L"config.ini").c_str())),
            1);

  window = open();
  // The old pane went with its window, so the pointer is fetched again from the new one.
  pane = pane_of<g_t::config_pain_player_is_exit_fullscreen_t>(window, fullscreen_page);
  EXPECT_EQ(::SendMessageW(pane->check, BM_GETCHECK, 0, 0), BST_CHECKED) << "a stored flag shows ticked";
}

TEST_F(player_panes_test, an_unchanged_extension_commit_still_makes_the_players_and_the_file_system_read_the_list) {
  // Both lists are set before open(), so the edit fields start with these texts and the commits
  // below really are unchanged ones.
  settings()->player_ignore_exts = L".exe;.bat";
  settings()->susie_archive_ignore_exts = L".exe;.zip";
  g_t::config_window_t* window = open();
  auto* player = pane_of<g_t::config_pain_player_exts_t>(window, player_exts_page);
  auto* susie = pane_of<g_t::config_pain_susie_exts_t>(window, susie_exts_page);
  // The two panes have different types, and the casts to their common base let one loop check the
  // label of both.
  for (g_t::config_pain_exts_t* pane : {static_cast<g_t::config_pain_exts_t*>(player), static_cast<g_t::config_pain_exts_t*>(susie)})
    EXPECT_EQ(window_text(pane->ig_static), L"無視する書庫拡張子:");
  EXPECT_EQ(window_text(player->ig_edit), L".exe;.bat");

  // Nothing is edited between the rounds, yet each commit must raise the count by one. A shortcut
  // that skipped equal texts would leave it at 0.
  for (int round = 1; round <= 2; ++round) {
    commit(player);
    EXPECT_EQ(told.ignore_exts_updates, round);
    EXPECT_EQ(settings()->player_ignore_exts, L".exe;.bat");
  }
  // The file system holds another list: the unchanged commit rebuilds it from the setting.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  // Passing a list changes only the file system's copy, and the setting still says .exe;.zip. The
  // two now differ, which makes a rebuild visible.
  fs->update_susie_archive_ignore_exts(L".rar");
  // If .zip were still known at this point, the check after the commit would pass without any
  // rebuild.
  ASSERT_FALSE(fs->susie_archive_ignore_exts.has_ext_of(L"a.zip"));
  commit(susie);
  EXPECT_TRUE(fs->susie_archive_ignore_exts.has_ext_of(L"a.zip"));
  // .rar has to be gone as well, which shows that the commit replaces the list and does not add to
  // it.
  EXPECT_FALSE(fs->susie_archive_ignore_exts.has_ext_of(L"a.rar"));
}

TEST_F(player_panes_test, an_empty_extension_field_stores_an_empty_list_and_text_is_stored_as_typed) {
  g_t::config_window_t* window = open();
  auto* player = pane_of<g_t::config_pain_player_exts_t>(window, player_exts_page);
  auto* susie = pane_of<g_t::config_pain_susie_exts_t>(window, susie_exts_page);
  ::SetWindowTextW(player->ig_edit, L"");
  ::SetWindowTextW(susie->ig_edit, L" .LZH ;;.7z");
  commit(player);
  commit(susie);
  // An empty field is a valid entry meaning no extensions. It does not bring back the former list
  // or a default, and the players are still told.
  EXPECT_EQ(settings()->player_ignore_exts, L"");
  EXPECT_EQ(told.ignore_exts_updates, 1);
  // The stored text keeps its spaces, capitals and empty parts. Tidying is left to whoever reads
  // the list, and .7z must still be found behind the empty part.
  EXPECT_EQ(settings()->susie_archive_ignore_exts, L" .LZH ;;.7z");
  EXPECT_TRUE(g_t::filesys_t::inst()->susie_archive_ignore_exts.has_ext_of(L"a.7z"));
}

}  // namespace
