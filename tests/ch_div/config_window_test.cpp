// The channel divider's settings window in the test process, over the program's settings of the default
// application name: its eight pages, where it goes, its three own panes, the output page's take-over
// from the main window's output menu, and the profile lists following the profile folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ch_div/config/config_pain_audio_auto_input_mute.h"
#include "ch_div/config/config_pain_audio_input.h"
#include "ch_div/config/config_pain_audio_output_buffer.h"
#include "ch_div/config/config_window.h"
#include "ch_div/config/program_seams.h"
#include "ch_div/settings/config_params.h"
#include "ch_div/window/main_window.h"
#include "core/base/app_name.h"
#include "core/clients/moving_hatch.h"
#include "settings/player/config_pain_audio.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "tests/support/tree_item_text.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/language.h"

namespace {

using g_t::config_params_t;
using g_t::config_window_t;

// Page numbers count the tree's root items from the top, starting at 0. They are not indexes into
// the panes: pane() below turns a page into its pane through page_pane, so a new page shifts these
// numbers.
constexpr int input_page = 3, mute_page = 4, output_page = 5, buffer_page = 6;

// The buffer starts zeroed, so a window without text gives an empty string. Text longer than 511
// characters is cut.
std::wstring text_of(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// Returns the entries in the order shown, so an index here is also a selection index for
// CB_SETCURSEL and CB_GETCURSEL. CB_GETLBTEXT takes no buffer length, so entries must stay below
// 512 characters. An error count of -1 gives an empty list.
std::vector<std::wstring> combo_entries(HWND combo) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

std::wstring item_text(HWND tree, HTREEITEM item) { return g_t::test::tree_item_text(tree, item); }

// The list box counterpart of combo_entries, with the same order and the same limit of 511
// characters an entry.
std::vector<std::wstring> list_entries(HWND list) {
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// The settings object is shared by the whole process, so SetUp puts the fields these tests use
// back to known values. No window is made there: a test first adds its profiles and settings, then
// calls open(), because the pages take their contents from the settings when they are built.
struct ch_div_config_window : ::testing::Test {
  config_params_t* settings = config_params_t::inst();
  std::unique_ptr<g_t::main_window_t> owner;

  void SetUp() override {
    g_t::test::init_com();
    g_t::moving_hatch_t::set_transparent_query([] { return false; });
    settings->profiles.clear();
    settings->player_audio_input.clear();
    settings->player_audio_input_take_over = 1;
    settings->player_audio_output.clear();
    settings->player_audio_output_take_over = 1;
    settings->player_audio_auto_input_mute = 0;
    settings->player_audio_wasapi_buffer_size = 100;
    settings->player_audio_dsound_buffer_size = 125;
    // This loader fills in the name alone and reports success, so a folder record can bring in a
    // profile that has no file on disk, as gamma does below.
    settings->load_profile = [](ch_div_params_t& p, const wchar_t* name) {
      p.name = name;
      return true;
    };
  }
  // The settings window goes before the main window it was opened from. Where a test has already
  // closed it, current() is null and the delete does nothing.
  void TearDown() override {
    delete config_window_t::current();
    owner.reset();
  }
  void add_profile(const std::wstring& name) {
    auto p = std::make_unique<ch_div_params_t>();
    p->name = name;
    settings->profiles.push_back(std::move(p));
  }
  // Opens the window the way the program does, through the main window's command. SendMessage
  // returns after the command is handled, and the short pump lets posted messages arrive. The
  // assignment builds the new main window before it destroys an old one, so tests that open in a
  // loop reset owner first.
  config_window_t* open() {
    owner = std::make_unique<g_t::main_window_t>(*settings);
    g_t::install_config_window(owner.get());
    ::SendMessageW(owner->handle, WM_COMMAND, g_t::main_window_t::cmd_settings, 0);
    g_t::test::pump_messages(20);
    return config_window_t::current();
  }
  // Finds the pane behind a page. The cast gives null when the page holds a pane of another type,
  // which is why tests assert the result before using it.
  template <class pane_t>
  static pane_t* pane(config_window_t* window, int page) {
    return dynamic_cast<pane_t*>(window->panes[window->page_pane[page]].get());
  }
  // Makes a single pane store what it shows while the window stays open, so a test can look at
  // that pane's effect alone.
  static void commit(g_t::config_pane_t* p) { ::SendMessageW(p->hwnd(), g_t::pane_commit_message, 0, 0); }
  // Builds by hand the record that a change in the profile folder would give and passes it
  // straight to the settings; no file is created, renamed or deleted. The second path is filled in
  // for renames and otherwise left as the record's default.
  void folder_change(long event, const std::wstring& name, const std::wstring& new_name = L"") {
    g_t::profile_change_t change;
    change.event = event;
    wcscpy_s(change.item_path, (settings->profile_dir() + L"\\" + name + L".chd").c_str());
    if (!new_name.empty()) wcscpy_s(change.new_item_path, (settings->profile_dir() + L"\\" + new_name + L".chd").c_str());
    settings->on_profile_folder_change(change);
  }
};

TEST(ch_div_config_window_place, the_window_is_centred_on_the_main_window_but_never_above_or_left_of_the_screen) {
  struct {
    RECT owner;
    POINT expected;
  } cases[] = {
      {{0, 0, 400, 60}, {0, 0}},                // a narrow bar at the corner
      {{100, 100, 1100, 900}, {200, 200}},      // room on every side
      {{500, 10, 700, 50}, {200, 0}},           // only the top is raised
      {{-900, 300, -100, 900}, {0, 300}},       // a monitor left of the primary one
      {{0, 0, 799, 599}, {0, 0}},               // halves toward zero, then raised
  };
  // The expected points fit a window of 800 by 600. For the second row the owner's centre is (600,
  // 500), and taking away half the window gives (200, 200). For the third the centre is (600, 30):
  // x is 200, while y would be -270 and is raised to 0.
  for (auto& c : cases) {
    POINT at = config_window_t::placed_on(c.owner);
    EXPECT_EQ(at.x, c.expected.x) << c.owner.left << "," << c.owner.top;
    EXPECT_EQ(at.y, c.expected.y) << c.owner.left << "," << c.owner.top;
  }
}

// The first list holds the line inputs and the second the loopbacks, and the prefix is put on
// here. Two devices with the same name must give two entries; merging them would shift the entries
// that follow against the device lists.
TEST(ch_div_config_input_entries, line_inputs_come_first_and_equal_names_stay_apart) {
  const std::vector<std::wstring> entries =
      g_t::config_pain_audio_input_t::input_entries({L"Mic", L"Mic"}, {L"Speakers"});
  EXPECT_EQ(entries, (std::vector<std::wstring>{L"Line in: Mic", L"Line in: Mic", L"Loopback: Speakers"}));
}

TEST_F(ch_div_config_window, command_9_opens_eight_root_pages_with_none_selected_and_again_raises_the_same_window) {
  config_window_t* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(text_of(window->hwnd()), L"config");
  // This counts items at any depth. Together with the walk over eight roots below, it shows that
  // no page has children.
  EXPECT_EQ(::SendMessageW(window->tree, TVM_GETCOUNT, 0, 0), 8);
  EXPECT_EQ(::SendMessageW(window->tree, TVM_GETNEXTITEM, TVGN_CARET, 0), 0);
  HTREEITEM item = reinterpret_cast<HTREEITEM>(::SendMessageW(window->tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (int p = 0; p < config_window_t::page_count; ++p) {
    EXPECT_EQ(item, window->page_items[p]) << p;
    EXPECT_EQ(::SendMessageW(window->tree, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)), 0) << p;
    EXPECT_FALSE(::IsWindowVisible(window->pane_windows[p])) << p;
    item = reinterpret_cast<HTREEITEM>(::SendMessageW(window->tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
  }
  // After page_count steps the walk must have run out, so there is no further root item.
  EXPECT_EQ(item, nullptr);

  ::ShowWindow(window->hwnd(), SW_MINIMIZE);
  ::SendMessageW(owner->handle, WM_COMMAND, g_t::main_window_t::cmd_settings, 0);
  // The window was minimized before the second command, so the two checks tell the cases apart:
  // the same pointer means no second window was built, and not being iconic means the open one was
  // restored.
  EXPECT_EQ(config_window_t::current(), window);
  EXPECT_FALSE(::IsIconic(window->hwnd()));
}

// Each row sets the stored flag and text, opens the window, checks the selected entry and commits
// without touching the combo box. In the second row the flag is 0 and the text empty: entry 0,
// take-over, is selected, and the commit turns the flag to 1.
TEST_F(ch_div_config_window, the_audio_input_page_chooses_take_over_a_stored_input_or_keeps_an_absent_one) {
  const std::wstring absent = L"Line in: no such device 7f3a";
  struct {
    int take_over;
    const wchar_t* stored;
    bool appended;             // the stored text is the last entry and selected
    int committed_take_over;   // after the commit
  } cases[] = {
      {1, L"Line in: whatever", false, 1},  // the flag wins over any stored text
      {0, L"", false, 1},                   // nothing stored: take-over, and the commit sets the flag
      {0, absent.c_str(), true, 0},         // kept chosen while absent
  };
  for (auto& c : cases) {
    settings->player_audio_input_take_over = c.take_over;
    settings->player_audio_input = c.stored;
    config_window_t* window = open();
    auto* input = pane<g_t::config_pain_audio_input_t>(window, input_page);
    ASSERT_NE(input, nullptr);
    const std::vector<std::wstring> entries = combo_entries(input->combo);
    const int selection = static_cast<int>(::SendMessageW(input->combo, CB_GETCURSEL, 0, 0));
    // An absent device is not among the listed inputs, so the page has to add its text at the end.
    // Without that entry a commit would replace the user's choice merely because the device is
    // unplugged.
    if (c.appended) {
      EXPECT_EQ(entries.back(), c.stored);
      EXPECT_EQ(selection, static_cast<int>(entries.size()) - 1);
    } else {
      EXPECT_EQ(selection, 0) << c.stored;
    }
    commit(input);
    EXPECT_EQ(settings->player_audio_input_take_over, c.committed_take_over) << c.stored;
    // Take-over stores what the main window has checked now.
    EXPECT_EQ(settings->player_audio_input, c.appended ? std::wstring(c.stored) : owner->current_input());
    // The window must be gone before the next row. Otherwise the command would raise the open one,
    // whose pages still show the previous row's settings.
    delete window;
    owner.reset();
  }
}

TEST_F(ch_div_config_window, the_audio_input_page_lists_line_inputs_before_loopbacks) {
  config_window_t* window = open();
  auto* input = pane<g_t::config_pain_audio_input_t>(window, input_page);
  const std::vector<std::wstring> entries = combo_entries(input->combo);
  ASSERT_FALSE(entries.empty());
  bool loopback_seen = false;
  // Entry 0 is take-over and has no prefix, so the check starts at 1. Once a loopback has been
  // seen, a later line input fails the test. With no devices at all the loop does not run.
  for (size_t i = 1; i < entries.size(); ++i) {
    const bool loopback = entries[i].rfind(L"Loopback: ", 0) == 0;
    EXPECT_TRUE(loopback || entries[i].rfind(L"Line in: ", 0) == 0) << i;
    EXPECT_FALSE(loopback_seen && !loopback) << i;
    loopback_seen = loopback_seen || loopback;
  }
}

TEST_F(ch_div_config_window, a_click_on_automatic_mute_flips_the_box_and_stores_it_at_once) {
  config_window_t* window = open();
  auto* mute = pane<g_t::config_pain_audio_auto_input_mute_t>(window, mute_page);
  ASSERT_NE(mute, nullptr);
  EXPECT_EQ(::SendMessageW(mute->mute_check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // BM_CLICK notifies the parent before SendMessage returns, so the setting can be read right
  // after it. No commit is sent, which shows that the click itself stores the value. The second
  // pass clicks the box back to 0.
  for (int expected : {1, 0}) {
    ::SendMessageW(mute->mute_check, BM_CLICK, 0, 0);
    EXPECT_EQ(settings->player_audio_auto_input_mute, expected);
    EXPECT_EQ(::SendMessageW(mute->mute_check, BM_GETCHECK, 0, 0), expected ? BST_CHECKED : BST_UNCHECKED);
  }
}

TEST_F(ch_div_config_window, buffer_sizes_outside_100_to_5000_show_and_commit_the_nearer_bound) {
  settings->player_audio_wasapi_buffer_size = 50;
  settings->player_audio_dsound_buffer_size = 9000;
  config_window_t* window = open();
  auto* buffers = pane<g_t::config_pain_audio_output_buffer_t>(window, buffer_page);
  ASSERT_NE(buffers, nullptr);
  // The fields already show the bounds before any commit: 50 is raised to 100 and 9000 is lowered
  // to 5000. The commit then writes the shown values over the stored ones.
  EXPECT_EQ(buffers->wasapi_buf_size->get_value(), 100);
  EXPECT_EQ(buffers->dsound_buf_size->get_value(), 5000);
  EXPECT_EQ(text_of(buffers->wasapi_buf_size_static), L"wasapi:");
  EXPECT_EQ(text_of(buffers->dsound_buf_size_static), L"direct sound:");
  commit(buffers);
  EXPECT_EQ(settings->player_audio_wasapi_buffer_size, 100);
  EXPECT_EQ(settings->player_audio_dsound_buffer_size, 5000);
  // A changed field stores both at once.
  buffers->dsound_buf_size->set_value(250);
  ::SendMessageW(buffers->hwnd(), WM_COMMAND, 1, 0);
  // No commit message was sent after set_value, so the new 250 was stored by the WM_COMMAND alone.
  EXPECT_EQ(settings->player_audio_dsound_buffer_size, 250);
}

TEST_F(ch_div_config_window, ok_and_the_close_box_commit_every_page_and_write_the_settings_file) {
  const std::wstring file = settings->settings_path();
  // The path is checked before the loop, because the loop deletes this file.
  ASSERT_EQ(file, g_t::get_user_dir() + L"config_ch_div.ini");
  // WM_COMMAND with 1, the value of IDOK, is the OK button, and WM_CLOSE is the close box. Neither
  // the input page nor the buffer page is selected in the tree, so the changed values show that
  // the commit also reaches pages that were not shown. Deleting the file first keeps the second
  // pass from reading what the first one wrote.
  for (UINT way : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_CLOSE)}) {
    settings->player_audio_input.clear();
    settings->player_audio_input_take_over = 0;  // with nothing stored the page's commit sets it
    settings->player_audio_dsound_buffer_size = 9000;
    ::DeleteFileW(file.c_str());
    config_window_t* window = open();
    ::SendMessageW(window->hwnd(), way, way == WM_COMMAND ? 1 : 0, 0);
    // The message has destroyed the window, so the pointer from open() must not be used from here
    // on.
    EXPECT_EQ(config_window_t::current(), nullptr);
    EXPECT_EQ(settings->player_audio_input_take_over, 1) << way;
    EXPECT_EQ(settings->player_audio_dsound_buffer_size, 5000) << way;
    // A second settings object reads the file itself. Checking the shared object alone would not
    // show that anything was written.
    config_params_t written(g_t::get_user_dir());  // read back from the file
    EXPECT_EQ(written.player_audio_input_take_over, 1) << way;
    EXPECT_EQ(written.player_audio_dsound_buffer_size, 5000) << way;
    owner.reset();
  }
}

// The settings start with take-over off and a stored profile, so the commit has something to
// change. CB_SETCURSEL sends the pane no notification; the commit itself has to read entry 0 from
// the combo box, set the flag and store the profile the main window has checked.
TEST_F(ch_div_config_window, the_output_page_takes_over_the_checked_output_of_the_main_window) {
  add_profile(L"two way");
  settings->player_audio_output = L"two way";
  settings->player_audio_output_take_over = 0;
  config_window_t* window = open();
  auto* output = pane<g_t::config_pain_audio_t>(window, output_page);
  ASSERT_NE(output, nullptr);
  ::SendMessageW(output->combo, CB_SETCURSEL, 0, 0);
  commit(output);
  EXPECT_EQ(settings->player_audio_output_take_over, 1);
  EXPECT_EQ(settings->player_audio_output, owner->current_profile());
}

TEST_F(ch_div_config_window, profile_folder_records_change_both_lists_in_place_and_renames_keep_each_selection) {
  add_profile(L"alpha");
  add_profile(L"beta");
  config_window_t* window = open();
  auto* profiles = pane<g_t::config_pain_ch_div_profile_t>(window, config_window_t::profile_page);
  auto* output = pane<g_t::config_pain_audio_t>(window, output_page);
  ASSERT_NE(profiles, nullptr);
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(list_entries(profiles->list_box), (std::vector<std::wstring>{L"alpha", L"beta"}));
  ::SendMessageW(profiles->list_box, LB_SETCURSEL, 1, 0);
  // The combo box has a take-over entry before the profiles, so its indexes differ from those of
  // the list box. Beta was added last and is therefore the last entry.
  const int beta_in_combo = static_cast<int>(combo_entries(output->combo).size()) - 1;
  ::SendMessageW(output->combo, CB_SETCURSEL, beta_in_combo, 0);

  folder_change(SHCNE_CREATE, L"gamma");
  EXPECT_EQ(list_entries(profiles->list_box), (std::vector<std::wstring>{L"alpha", L"beta", L"gamma"}));
  EXPECT_EQ(combo_entries(output->combo).back(), L"gamma");

  // The rename must change the text where it stands. Removing beta and adding bravo at the end
  // would put it after gamma and lose the selection in both controls.
  folder_change(SHCNE_RENAMEITEM, L"beta", L"bravo");
  EXPECT_EQ(list_entries(profiles->list_box), (std::vector<std::wstring>{L"alpha", L"bravo", L"gamma"}));
  EXPECT_EQ(::SendMessageW(profiles->list_box, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(combo_entries(output->combo)[beta_in_combo], L"bravo");
  EXPECT_EQ(::SendMessageW(output->combo, CB_GETCURSEL, 0, 0), beta_in_combo);

  folder_change(SHCNE_DELETE, L"alpha");
  EXPECT_EQ(list_entries(profiles->list_box), (std::vector<std::wstring>{L"bravo", L"gamma"}));
  for (const std::wstring& e : combo_entries(output->combo)) EXPECT_NE(e, L"alpha");
}

TEST_F(ch_div_config_window, a_language_file_translates_every_label_but_dpi_and_the_buffer_labels) {
  g_t::language_t* texts = g_t::language_t::inst();
  // The language table is shared by the process, so its contents are copied here and written back
  // at the end for the tests that follow.
  const std::map<std::wstring, std::wstring> saved = texts->texts();
  std::wstring table;
  // Each page label gets the same label in brackets as its translation, including DPI. The table
  // also holds texts for the two buffer labels. These three are therefore untranslated because the
  // window does not look them up, and not because an entry is absent.
  for (const wchar_t* label : g_t::config_page_labels) table += std::wstring(label) + L"=[" + label + L"];";
  table += L"wasapi:=W; direct sound:=D; 入力を自動でミュートにする=Mute input; デフォルトのオーディオ入力:=Input;";
  // The table must be read before open(), since the labels get their text when the window is
  // built.
  texts->read(table.c_str());
  config_window_t* window = open();
  for (int p = 0; p < config_window_t::page_count; ++p) {
    const std::wstring label = g_t::config_page_labels[p];
    EXPECT_EQ(item_text(window->tree, window->page_items[p]), label == L"DPI" ? label : L"[" + label + L"]");
  }
  auto* buffers = pane<g_t::config_pain_audio_output_buffer_t>(window, buffer_page);
  EXPECT_EQ(text_of(buffers->wasapi_buf_size_static), L"wasapi:");
  EXPECT_EQ(text_of(buffers->dsound_buf_size_static), L"direct sound:");
  EXPECT_EQ(text_of(pane<g_t::config_pain_audio_auto_input_mute_t>(window, mute_page)->mute_check), L"Mute input");
  EXPECT_EQ(text_of(pane<g_t::config_pain_audio_input_t>(window, input_page)->label), L"Input");
  delete window;
  // The saved texts go back in the key=text; form that read takes, after the window that used the
  // test's table is gone.
  std::wstring restore;
  for (const auto& [key, text] : saved) restore += key + L"=" + text + L";";
  texts->read(restore.c_str());
}

}  // namespace
