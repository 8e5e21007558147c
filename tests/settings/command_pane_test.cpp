// The external command page: long texts cut to what a slot holds, the slots it does not show left as
// "config.ini" has them, and what the context menu offers after the window closed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "filesys/shell/ex_command.h"
#include "settings/general/config_pain_command.h"
#include "tests/settings/settings_test_support.h"

namespace {

using g_t::config_pain_command_t;

// Types into the page's edit controls and compares the settings arrays, "config.ini" and the slots
// the context menu offers. A key written to the file counts after read_ini(), and a typed text
// counts after the commit message or the deletion of the window. The fixture copies both command
// arrays whole and puts them back after the base teardown.
constexpr int command_page = 4;

class command_pane_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    std::memcpy(saved_commands, settings()->commands, sizeof saved_commands);
    std::memcpy(saved_expand, settings()->commands_expand, sizeof saved_expand);
    ini = settings()->dir() + L"config.ini";
  }
  void TearDown() override {
    settings_window_test_t::TearDown();
    std::memcpy(settings()->commands, saved_commands, sizeof saved_commands);
    std::memcpy(settings()->commands_expand, saved_expand, sizeof saved_expand);
    settings()->write();
  }
  void write_key(const std::wstring& key, const std::wstring& value) {
    ::WritePrivateProfileStringW(L"application", key.c_str(), value.c_str(), ini.c_str());
  }
  std::wstring read_key(const std::wstring& key) {
    wchar_t text[1024] = {};
    ::GetPrivateProfileStringW(L"application", key.c_str(), L"", text, 1024, ini.c_str());
    return text;
  }

  // The middle index is 0 for the name and 1 for the command. The dimensions have to match the
  // settings' array, because the copies take their size from this one.
  wchar_t saved_commands[g_t::commands_count][2][g_t::config_text_capacity];
  int saved_expand[g_t::commands_count];
  std::wstring ini;
};

TEST_F(command_pane_test, a_command_of_600_characters_is_stored_as_its_first_511) {
  config_pain_command_t* pane = pane_of<config_pain_command_t>(open(), command_page);
  std::wstring long_text;
  // The letters cycle, so a cut at the wrong end shows: the last 511 of 600 characters start at
  // index 89, which is 'l' and not 'a'.
  for (int i = 0; i < 600; ++i) long_text += static_cast<wchar_t>(L'a' + i % 26);
  ::SetWindowTextW(pane->cmd_edit[0], long_text.c_str());
  ::SetWindowTextW(pane->cmd_name_edit[0], long_text.c_str());
  ::SendMessageW(pane->hwnd(), g_t::pane_commit_message, 0, 0);
  // 511 characters and the terminating null fill 512.
  EXPECT_EQ(std::wstring(settings()->commands[0][1]), long_text.substr(0, 511));
  EXPECT_EQ(std::wstring(settings()->commands[0][0]), long_text.substr(0, 511));
}

TEST_F(command_pane_test, hand_written_slots_after_the_tenth_survive_and_a_cleared_command_leaves_the_offer) {
  // Slots count from 0 and the page has rows for 0 to 9, so 3 is on the page while 12 and 15 are
  // beyond it.
  for (int slot : {3, 12, 15}) {
    write_key(L"commands_name[" + std::to_wstring(slot) + L"]", L"tool" + std::to_wstring(slot));
    write_key(L"commands[" + std::to_wstring(slot) + L"]", L"C:\\tools\\t" + std::to_wstring(slot) + L".exe");
  }
  write_key(L"commands_expand[12]", L"1");
  // write_key changes the file alone; the settings must take the new slots in before the window
  // opens.
  settings()->read_ini();
  std::vector<int> offered = g_t::ex_command_t::offered_slots();
  ASSERT_EQ(offered, (std::vector<int>{3, 12, 15}));

  config_pain_command_t* pane = pane_of<config_pain_command_t>(open(), command_page);
  EXPECT_EQ(window_text(pane->cmd_no_static[0]), L"1:");
  EXPECT_EQ(window_text(pane->cmd_no_static[9]), L"10:");
  EXPECT_EQ(pane->cmd_edit[10], nullptr) << "rows after the tenth are not made";
  ::SetWindowTextW(pane->cmd_edit[3], L"");
  // No commit message is sent here: the deletion of the window makes the page store its texts.
  delete g_t::config_window_t::current();

  // An empty command takes slot 3 out of the offer even though its name is still stored.
  EXPECT_EQ(g_t::ex_command_t::offered_slots(), (std::vector<int>{12, 15}));
  EXPECT_EQ(std::wstring(settings()->commands[3][0]), L"tool3") << "the name stays";
  EXPECT_EQ(read_key(L"commands[12]"), L"C:\\tools\\t12.exe");
  EXPECT_EQ(read_key(L"commands_name[15]"), L"tool15");
  EXPECT_EQ(settings()->commands_expand[12], 1);
}

}  // namespace
