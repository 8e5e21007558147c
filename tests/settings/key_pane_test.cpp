// The key page: what the capture field makes of message sequences, adding and deleting bindings, and
// the labels of the command tree.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/async/set_focus.h"
#include "settings/general/config_pain_key.h"
#include "settings/general/key_commands.h"
#include "tests/settings/settings_test_support.h"
#include "ui/device/language.h"

namespace {

using g_t::config_pain_key_t;
using g_t::config_window_t;
using g_t::key_t;

class key_pane_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    saved_size = settings()->keys_size;
    std::copy(settings()->keys, settings()->keys + saved_size, saved.begin());
    window = open();
    pane = pane_of<config_pain_key_t>(window, 3);
    select(window->tree, window->page_items[3]);
  }
  // Puts the bindings back after the base fixture is done and writes them out last, so the file
  // holds the saved set again.
  void TearDown() override {
    settings_window_test_t::TearDown();
    std::copy(saved.begin(), saved.begin() + saved_size, settings()->keys);
    settings()->keys_size = saved_size;
    settings()->write_key_ini();
  }
  // item_map leads from tree item to command id, so the reverse lookup walks through it. An id
  // without an item gives nullptr.
  HTREEITEM item_of(int command) const {
    for (const auto& [item, id] : pane->item_map)
      if (id == command) return item;
    return nullptr;
  }
  void choose(int command) { select(pane->tree, item_of(command)); }
  // LB_GETTEXT takes no buffer size, so a row must stay shorter than 512 characters.
  std::vector<std::wstring> listed() const {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(::SendMessageW(pane->now_list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[512] = {};
      ::SendMessageW(pane->now_list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      texts.emplace_back(text);
    }
    return texts;
  }
  static key_t binding(int command, int message, int subcode, int ctrl = 0) {
    key_t k;
    k.command = command;
    k.message = message;
    k.subcode = subcode;
    k.ctrl = ctrl;
    return k;
  }
  // Writes to the settings directly, past the pane, so shortcut_updates does not count these
  // bindings. Choosing a command afterwards brings them into the list.
  void store(std::initializer_list<key_t> keys) {
    settings()->keys_size = 0;
    for (const key_t& k : keys) settings()->keys[settings()->keys_size++] = k;
  }
  // The input a test pressed, as if captured.
  void capture_key(int vk) {
    pane->pending = key_t{};
    pane->pending.message = WM_KEYDOWN;
    pane->pending.subcode = vk;
  }

  config_window_t* window = nullptr;
  config_pain_key_t* pane = nullptr;
  std::array<key_t, g_t::keys_capacity> saved;
  int saved_size = 0;
};

// One step of a capture sequence: a message for the field, or a run of the loop (the deferred focus).
struct step_t {
  UINT message;  // 0: run the loop
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  BYTE held = 0;  // a modifier held while the message arrives
};

const step_t run_loop = {0};
const step_t l_down = {WM_LBUTTONDOWN}, l_up = {WM_LBUTTONUP}, l_double = {WM_LBUTTONDBLCLK};

TEST_F(key_pane_test, the_capture_field_turns_message_sequences_into_inputs) {
  struct case_t {
    const char* what;
    std::vector<step_t> steps;
    const wchar_t* text;
  };
  // The first left click on the unfocused field gives it the focus and is not captured, while a
  // right click there is. In the double click case the second click gives Mouse[L], the double
  // click turns it into Mouse[L]x2, and the last release must not change it back. Bit 29 of lparam
  // says that Alt is down, and 0x20000001 has it set. Bit 30 says that the key was down already,
  // so C counts as a repeat and B stays.
  const case_t cases[] = {
      {"the focusing left click", {l_down, run_loop, l_up}, L""},
      {"the next left click", {l_down, run_loop, l_up, l_down, l_up}, L"Mouse[L]"},
      {"a right click on the unfocused field", {{WM_RBUTTONDOWN}, run_loop, {WM_RBUTTONUP}}, L"Mouse[R]"},
      {"a left double click and its release", {l_down, run_loop, l_up, l_down, l_up, l_double, l_up}, L"Mouse[L]x2"},
      {"Ctrl and the wheel down",
       {l_down, run_loop, l_up, {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 0, VK_CONTROL}},
       L"CTRL+MouseWheel[Down]"},
      {"the wheel up", {l_down, run_loop, l_up, {WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA)}}, L"MouseWheel[Up]"},
      {"Alt and A", {{WM_SYSKEYDOWN, 'A', 0x20000001}}, L"ALT+A"},
      {"Shift alone", {{WM_KEYDOWN, 'B', 1}, {WM_KEYDOWN, VK_SHIFT, 1, VK_SHIFT}}, L"B"},
      {"a repeating key", {{WM_KEYDOWN, 'B', 1}, {WM_KEYDOWN, 'C', 1 | (1 << 30)}}, L"B"},
  };
  for (const case_t& c : cases) {
    // The cases share one field, so each starts with no input, no release to skip, no text and the
    // focus elsewhere.
    pane->pending = key_t{};
    pane->skip_release = false;
    ::SetWindowTextW(pane->add_edit, L"");
    ::SetFocus(pane->tree);
    g_t::test::pump_messages(20);
    for (const step_t& s : c.steps) {
      if (!s.message) {
        g_t::test::pump_messages(30);
        continue;
      }
      // SetKeyboardState fills this thread's key table, which GetKeyState reads; 0x80 marks a key
      // as down. The table is cleared after the message so that a held Ctrl or Shift does not
      // reach the next step.
      BYTE keys[256] = {};
      if (s.held) keys[s.held] = 0x80;
      ::SetKeyboardState(keys);
      ::SendMessageW(pane->add_edit, s.message, s.wparam, s.lparam);
      BYTE none[256] = {};
      ::SetKeyboardState(none);
    }
    EXPECT_EQ(window_text(pane->add_edit), c.text) << c.what;
  }
}

TEST_F(key_pane_test, adding_is_refused_without_a_command_without_an_input_for_a_duplicate_and_when_full) {
  struct case_t {
    const char* what;
    int command;      // 0: a group item
    bool captured;
    int stored;       // bindings already stored (command 8, distinct keys) unless `duplicate`
    bool duplicate;
    bool added;
  };
  const case_t cases[] = {
      {"a group chosen", 0, true, 0, false, false},
      {"nothing captured", 8, false, 0, false, false},
      {"an exact duplicate", 8, true, 1, true, false},
      {"1023 stored", 8, true, 1023, false, false},
      {"1022 stored", 8, true, 1022, false, true},
      {"room and an input", 7, true, 3, false, true},
  };
  for (const case_t& c : cases) {
    settings()->keys_size = 0;
    // The stored subcodes start at 0x10000 and so differ from the captured 'Q': with 1023 stored,
    // the refusal comes from the full table and not from a duplicate. With 1022 stored, the last
    // free place is taken.
    for (int i = 0; i < c.stored; ++i)
      settings()->keys[settings()->keys_size++] = binding(8, WM_KEYDOWN, c.duplicate ? 'Q' : 0x10000 + i, 1);
    if (c.command)
      choose(c.command);
    else
      select(pane->tree, TreeView_GetRoot(pane->tree));
    pane->pending = key_t{};
    // The captured input carries command 1, while the stored row must carry the command chosen in
    // the tree; the check of last.command shows that it was replaced.
    if (c.captured) pane->pending = binding(1, WM_KEYDOWN, 'Q', 1);
    told.shortcut_updates = 0;
    ::SendMessageW(pane->hwnd(), WM_COMMAND, 2, 0);
    EXPECT_EQ(settings()->keys_size, c.stored + (c.added ? 1 : 0)) << c.what;
    EXPECT_EQ(told.shortcut_updates, c.added ? 1 : 0) << c.what;
    if (c.added) {
      const key_t& last = settings()->keys[settings()->keys_size - 1];
      EXPECT_EQ(last.command, c.command) << c.what;
      EXPECT_EQ(listed().back(), L"CTRL+Q") << c.what;
    }
  }
}

// After the two adds the five bindings are Q for 8, W for 7, Q for 8, E for 7 and E for 8.
// Deleting the second Q row removes index 0 and moves the rest down, which leaves W, Q, E for 7
// and E for 8. One capture serves both adds, so adding and choosing another command keep the
// pending input. The three updates are two adds and one delete.
TEST_F(key_pane_test, one_input_binds_to_two_commands_and_delete_removes_the_first_identical_row) {
  store({binding(8, WM_KEYDOWN, 'Q'), binding(7, WM_KEYDOWN, 'W'), binding(8, WM_KEYDOWN, 'Q')});
  capture_key('E');
  choose(7);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 2, 0);
  choose(8);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 2, 0);
  EXPECT_EQ(settings()->keys_size, 5);
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Q", L"Q", L"E"}));  // stored order, not sorted

  ::SendMessageW(pane->now_list, LB_SETCURSEL, 1, 0);  // the second "Q" row: the first binding goes
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);
  ASSERT_EQ(settings()->keys_size, 4);
  EXPECT_EQ(settings()->keys[0].command, 7);
  EXPECT_EQ(settings()->keys[1].subcode, 'Q');
  EXPECT_EQ(settings()->keys[2].subcode, 'E');
  EXPECT_EQ(settings()->keys[2].command, 7);
  EXPECT_EQ(settings()->keys[4].command, 1);  // the freed slot
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Q", L"E"}));
  EXPECT_EQ(told.shortcut_updates, 3);

  told.shortcut_updates = 0;
  ::SendMessageW(pane->now_list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::SendMessageW(pane->hwnd(), WM_COMMAND, 1, 0);  // no selection
  EXPECT_EQ(settings()->keys_size, 4);
  EXPECT_EQ(told.shortcut_updates, 0);
  select(pane->tree, TreeView_GetRoot(pane->tree));
  // Choosing a group sets the command to 1, the value the freed slot holds too, and empties the
  // list.
  EXPECT_EQ(pane->chosen_command, 1);
  EXPECT_TRUE(listed().empty());
}

// The external command's name is part of its label, so it is set before the list is built. The
// checks are EXPECT ones, which do not leave the test, so the old name is put back at the end even
// after a failed check.
TEST(key_commands, pattern_labels_carry_the_names_and_counts) {
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  std::wstring saved_name = settings->commands[0][0];
  wcscpy(settings->commands[0][0], L"name");
  const g_t::language_t* texts = g_t::language_t::inst();
  std::vector<g_t::key_command_t> commands = g_t::key_commands(texts, settings);
  auto label_of = [&](int id) {
    for (const g_t::key_command_t& c : commands)
      if (c.id == id) return c.label;
    return std::wstring();
  };
  EXPECT_EQ(label_of(17), L"外部コマンド[1](name)");
  EXPECT_EQ(label_of(1025), L"アイコンサイズ: 2 items");
  EXPECT_EQ(label_of(1026), L"アイコンサイズ: 1 item");
  EXPECT_EQ(label_of(1007), L"アイコンサイズ: 32 px");
  EXPECT_EQ(label_of(2026), L"ズーム: 画像の800%");
  EXPECT_EQ(label_of(4011), L"実在のパスに移動して開く");
  EXPECT_EQ(label_of(5023), L"実在のパスに移動してプレイヤーで開く(新しいウィンドウ)");
  EXPECT_TRUE(label_of(27).empty());  // only external commands 1 to 10
  // Every identifier once, each group in its place.
  std::vector<int> ids;
  for (const g_t::key_command_t& c : commands) ids.push_back(c.id);
  // adjacent_find sees equal neighbours, so the ids are sorted in a copy. The command list keeps
  // its own order, which is not by number: it ends with 5013 although 5023 exists.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(commands.front().id, 8);
  EXPECT_EQ(commands.back().id, 5013);
  wcscpy(settings->commands[0][0], saved_name.c_str());
}

}  // namespace
