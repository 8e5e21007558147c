// The channel-divider profile page: add, delete, rename, copy and edit against the profile files, the
// settings' profile list, the list box and a player's output list; the name editor's ways out.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/settings/chd_file.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::config_pain_ch_div_profile_t;
using g_t::test::answer_name_editor;
using g_t::test::answer_t;
using id_t = config_pain_ch_div_profile_t::id_t;

// Uses player windows from the test support instead of a real main window. Registering them with
// main_windows_t lets the tests see what the page's commands do to a player's output list.
class profile_pane_test : public g_t::test::settings_window_test_t {
 protected:
  void SetUp() override {
    settings_window_test_t::SetUp();
    clear_profiles();
    players = std::make_unique<g_t::test::player_windows_t>(owner.get_handle());
    g_t::main_windows_t::set(players.get());
  }
  void TearDown() override {
    // The base's teardown runs while the players still exist, so the pointer registered in SetUp
    // stays valid during it.
    settings_window_test_t::TearDown();
    players.reset();
    clear_profiles();
  }
  static void clear_profiles() {
    settings()->ch_div_params.clear();
    // Removes the whole folder, not just known names, so that a test can count the files it finds
    // there.
    g_t::test::remove_tree(g_t::ch_div_dir());
  }
  // Profiles saved to files and listed in the settings, before the window opens.
  void given_profiles(std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names) {
      // The file is written before the record moves into the settings, because the move leaves p
      // empty.
      auto p = std::make_unique<ch_div_params_t>();
      p->name = name;
      ASSERT_TRUE(p->save());
      settings()->ch_div_params.push_back(std::move(p));
    }
  }
  // Sets window and pane, which the other helpers use without a null check, so it comes before
  // them in a test. Index 21 is used for both the page and its tree item, and the two have to
  // agree.
  config_pain_ch_div_profile_t* open_pane() {
    window = open();
    pane = pane_of<config_pain_ch_div_profile_t>(window, 21);
    select(window->tree, window->page_items[21]);
    return pane;
  }
  // The message is sent, not posted, so the command has finished when this returns. For add,
  // rename and copy that includes the name editor, whose answer therefore has to be arranged
  // beforehand.
  void press(int id) {
    HWND button = ::GetDlgItem(pane->hwnd(), id);
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }
  void choose(int index) { ::SendMessageW(pane->list_box, LB_SETCURSEL, index, 0); }
  // Gives -1 when no entry is selected.
  int chosen() const { return static_cast<int>(::SendMessageW(pane->list_box, LB_GETCURSEL, 0, 0)); }
  std::vector<std::wstring> listed() const { return g_t::test::list_texts(pane->list_box); }
  static std::vector<std::wstring> profile_names() {
    std::vector<std::wstring> names;
    for (const auto& p : settings()->ch_div_params) names.push_back(p->name);
    return names;
  }
  static std::wstring file_of(const std::wstring& name) { return g_t::ch_div_dir() + name + L".chd"; }
  std::vector<std::wstring> player_outputs() const {
    std::vector<std::wstring> names;
    for (const auto& o : players->view->outputs)
      if (o->kind == player_audio_output_t::ch_div_kind) names.push_back(o->name);
    return names;
  }
  // Returns the first selected output's name, or an empty string when none is selected.
  std::wstring player_choice() const {
    for (const auto& o : players->view->outputs)
      if (o->selected) return o->name;
    return L"";
  }

  std::unique_ptr<g_t::test::player_windows_t> players;
  g_t::config_window_t* window = nullptr;
  config_pain_ch_div_profile_t* pane = nullptr;
};

using names_t = std::vector<std::wstring>;

// Sorting m, A, b would put m last, so finding it first shows that new profiles are appended.
TEST_F(profile_pane_test, add_writes_the_file_and_appends_the_profile_unsorted) {
  given_profiles({L"m"});
  open_pane();
  for (const wchar_t* name : {L"A", L"b"}) {
    answer_name_editor(name);
    press(id_t::add_button);
  }
  EXPECT_EQ(listed(), (names_t{L"m", L"A", L"b"}));
  EXPECT_EQ(profile_names(), (names_t{L"m", L"A", L"b"}));
  EXPECT_TRUE(g_t::test::file_exists(file_of(L"A")));
  ch_div_params_t stored;
  ASSERT_TRUE(stored.load(L"A"));
  ch_div_params_t fresh;
  fresh.name = L"A";
  // A new profile's file holds the default parameters: it loads back equal to a fresh object that
  // was given the same name.
  EXPECT_TRUE(stored == fresh);
  EXPECT_EQ(player_outputs(), (names_t{L"m", L"A", L"b"}));
  const auto& seen = g_t::test::seen_editor();
  EXPECT_EQ(seen.initial_text, L"");
  // While the name editor was up, both the settings window and its owner were disabled; the checks
  // below find them enabled again afterwards.
  EXPECT_FALSE(seen.settings_enabled);
  EXPECT_FALSE(seen.owner_enabled);
  EXPECT_TRUE(::IsWindowEnabled(window->hwnd()));
  EXPECT_TRUE(::IsWindowEnabled(owner.get_handle()));
}

// The cases cover names already taken regardless of letter case, characters Windows forbids in
// file names, and the reserved device name CON in both spellings. Renaming A to a is refused too,
// although the only clash is with itself.
TEST_F(profile_pane_test, taken_names_and_names_no_file_can_hold_change_nothing) {
  given_profiles({L"A"});
  open_pane();
  struct case_t {
    int command;
    const wchar_t* name;
  } cases[] = {
      {id_t::add_button, L"a"},      {id_t::name_button, L"a"},     {id_t::copy_button, L"A"},
      {id_t::add_button, L"x\\y"},   {id_t::add_button, L"x/y"},    {id_t::add_button, L"x:y"},
      {id_t::add_button, L"x*y"},    {id_t::add_button, L"x?y"},    {id_t::add_button, L"x\"y"},
      {id_t::add_button, L"x<y"},    {id_t::add_button, L"x>y"},    {id_t::add_button, L"x|y"},
      {id_t::add_button, L"CON"},    {id_t::name_button, L"x|y"},   {id_t::copy_button, L"con"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << testing::PrintToString(std::wstring(c.name)));
    // Rename and copy work on the selected entry, so the selection is set afresh for each case.
    choose(0);
    answer_name_editor(c.name);
    press(c.command);
    EXPECT_TRUE(g_t::test::seen_editor().shown);
    EXPECT_EQ(listed(), (names_t{L"A"}));
    EXPECT_EQ(profile_names(), (names_t{L"A"}));
    EXPECT_TRUE(g_t::test::file_exists(file_of(L"A")));
  }
  WIN32_FIND_DATAW found;
  // Counts what is in the folder instead of looking for particular names, because a refused name
  // could leave a differently named file: on NTFS x:y addresses a stream of a file called x.
  HANDLE search = ::FindFirstFileW((g_t::ch_div_dir() + L"*").c_str(), &found);
  int files = 0;
  if (search != INVALID_HANDLE_VALUE) {
    // Adds 1 for an entry that is not a directory, which leaves out the dot entries.
    do files += !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  EXPECT_EQ(files, 1);
}

TEST_F(profile_pane_test, rename_keeps_the_place_clears_the_selection_moves_the_file_and_keeps_the_players_choice) {
  given_profiles({L"A", L"B", L"C"});
  open_pane();
  players->view->init_audio_outputs(nullptr);
  // Marks B as the player's choice by hand and clears the mark on the others, so the check after
  // the rename starts from a known selection.
  for (auto& o : players->view->outputs) o->selected = o->name == L"B";
  choose(1);
  answer_name_editor(L"Bee");
  press(id_t::name_button);
  EXPECT_EQ(g_t::test::seen_editor().initial_text, L"B");
  EXPECT_EQ(listed(), (names_t{L"A", L"Bee", L"C"}));
  EXPECT_EQ(profile_names(), (names_t{L"A", L"Bee", L"C"}));
  // The place in the list is kept but the selection is not, so a second rename would need a new
  // choice first.
  EXPECT_EQ(chosen(), -1);
  EXPECT_FALSE(g_t::test::file_exists(file_of(L"B")));
  EXPECT_TRUE(g_t::test::file_exists(file_of(L"Bee")));
  // The choice follows the profile to its new name instead of being lost with the old one.
  EXPECT_EQ(player_choice(), L"Bee");
  EXPECT_EQ(player_outputs(), (names_t{L"A", L"Bee", L"C"}));
}

TEST_F(profile_pane_test, copy_appends_a_profile_whose_file_equals_its_source) {
  given_profiles({L"A", L"B"});
  // Values set apart from a new profile's, then saved, so that a copy which merely wrote defaults
  // would be noticed.
  settings()->ch_div_params[0]->ways = 3;
  settings()->ch_div_params[0]->output = L"Wasapi: somewhere";
  ASSERT_TRUE(settings()->ch_div_params[0]->save());
  open_pane();
  choose(0);
  answer_name_editor(L"A2");
  press(id_t::copy_button);
  EXPECT_EQ(listed(), (names_t{L"A", L"B", L"A2"}));
  ASSERT_EQ(profile_names(), (names_t{L"A", L"B", L"A2"}));
  EXPECT_EQ(settings()->ch_div_params[2]->ways, 3u);
  const std::string source = g_t::test::read_file_bytes(file_of(L"A"));
  // Two empty reads would compare equal, so the source is checked for content first. The files
  // match byte for byte although the names differ, which means the name is not part of the
  // content.
  EXPECT_FALSE(source.empty());
  EXPECT_EQ(g_t::test::read_file_bytes(file_of(L"A2")), source);
}

TEST_F(profile_pane_test, delete_removes_file_record_and_entry_also_when_the_file_is_already_gone) {
  given_profiles({L"A", L"B", L"C"});
  open_pane();
  choose(0);
  press(id_t::delete_button);
  EXPECT_FALSE(g_t::test::file_exists(file_of(L"A")));
  // Removed without the page being told, so its own attempt to delete the file finds nothing; the
  // record and the entry still have to go.
  ASSERT_TRUE(::DeleteFileW(file_of(L"C").c_str()));
  // With A gone the list is B, C, so row 1 is now C.
  choose(1);
  press(id_t::delete_button);
  EXPECT_EQ(listed(), (names_t{L"B"}));
  EXPECT_EQ(profile_names(), (names_t{L"B"}));
  EXPECT_EQ(player_outputs(), (names_t{L"B"}));
}

TEST_F(profile_pane_test, delete_keeps_a_profile_whose_file_cannot_be_deleted) {
  given_profiles({L"A", L"B"});
  open_pane();
  // Held open without delete sharing: the delete fails, and the profile would come back at the next start.
  HANDLE held = ::CreateFileW(file_of(L"A").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  choose(0);
  press(id_t::delete_button);
  ::CloseHandle(held);
  // A failed delete leaves file, list and settings as they were, so the three still agree.
  EXPECT_TRUE(g_t::test::file_exists(file_of(L"A")));
  EXPECT_EQ(listed(), (names_t{L"A", L"B"}));
  EXPECT_EQ(profile_names(), (names_t{L"A", L"B"}));
}

TEST_F(profile_pane_test, commands_without_a_selection_change_nothing_but_rebuild_the_players_lists) {
  given_profiles({L"A"});
  open_pane();
  for (int command : {id_t::delete_button, id_t::name_button, id_t::copy_button, id_t::edit_button}) {
    SCOPED_TRACE(command);
    // A profile the page has not been told of shows up in the player only by the rebuild.
    auto unseen = std::make_unique<ch_div_params_t>();
    unseen->name = L"unseen" + std::to_wstring(command);
    settings()->ch_div_params.push_back(std::move(unseen));
    // Taken before the command so that exactly one rebuild per command can be checked. The unseen
    // records pile up over the passes, and the newest is the last one in the player's list.
    const int rebuilds = players->rebuilds;
    choose(-1);
    answer_name_editor(L"never", answer_t::cancel);  // ends a name editor that should not have opened
    press(command);
    // No editor is expected to use up the prepared answer, so it is withdrawn before the next
    // pass.
    g_t::test::stop_answering();
    EXPECT_FALSE(g_t::test::seen_editor().shown);
    EXPECT_EQ(players->rebuilds, rebuilds + 1);
    EXPECT_EQ(player_outputs().back(), L"unseen" + std::to_wstring(command));
    // The page's own list does not pick up the unseen records; the player's list alone is rebuilt.
    EXPECT_EQ(listed(), (names_t{L"A"}));
    EXPECT_TRUE(pane->editors.empty());
    EXPECT_TRUE(g_t::test::file_exists(file_of(L"A")));
  }
}

TEST_F(profile_pane_test, edit_twice_brings_the_first_editor_forward) {
  given_profiles({L"A", L"B"});
  open_pane();
  choose(1);
  press(id_t::edit_button);
  ASSERT_EQ(pane->editors.size(), 1u);
  HWND first = pane->editors[0]->hwnd();
  EXPECT_EQ(window_text(first), L"B");
  ::SetWindowPos(window->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  choose(1);
  press(id_t::edit_button);
  ASSERT_EQ(pane->editors.size(), 1u);
  EXPECT_EQ(pane->editors[0]->hwnd(), first);
  // The editor is above the settings window again.
  for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    // The walk goes from the top of the window order downwards, so whichever of the two windows is
    // met first is the higher one.
    if (w == window->hwnd()) FAIL() << "the settings window is still above the editor";
    if (w == first) break;
  }
  // Closing the editor takes it off the page's list.
  ::SendMessageW(first, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pane->editors.empty());
  EXPECT_FALSE(::IsWindow(first));
}

TEST_F(profile_pane_test, closing_the_settings_window_closes_its_editors) {
  given_profiles({L"A"});
  open_pane();
  choose(0);
  press(id_t::edit_button);
  ASSERT_EQ(pane->editors.size(), 1u);
  // The handle is copied out first, because the page and its editor list go away with the window.
  HWND editor = pane->editors[0]->hwnd();
  delete window;
  EXPECT_FALSE(::IsWindow(editor));
}

// What a message hook and a timer inside the failed save's box saw, in order.
struct box_run_t {
  HWND editor = nullptr;
  g_t::config_window_t* settings = nullptr;
  std::vector<std::string> events;
  int step = 0;
};
// Hook and timer procedures get no pointer of the test's own, so they reach the running test's
// record through this global. It is set for the length of the Apply call and null otherwise.
box_run_t* g_box_run = nullptr;

// The editor's message box: a dialog of this thread owned by the editor.
HWND editor_box() {
  HWND found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM param) -> BOOL {
        wchar_t cls[16] = {};
        ::GetClassNameW(w, cls, 16);
        // #32770 is the window class of Windows dialogs, message boxes included. The owner check
        // leaves out dialogs that belong to other windows; returning TRUE goes on to the next
        // window.
        if (std::wstring(cls) != L"#32770" || ::GetWindow(w, GW_OWNER) != g_box_run->editor) return TRUE;
        *reinterpret_cast<HWND*>(param) = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// This kind of hook runs before the window procedure gets the sent message, so at WM_DESTROY the
// window still exists and its owner can be asked for.
LRESULT CALLBACK record_destroys(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && sent->message == WM_DESTROY && g_box_run) {
    if (sent->hwnd == g_box_run->editor) g_box_run->events.push_back("editor destroyed");
    if (::GetWindow(sent->hwnd, GW_OWNER) == g_box_run->editor) g_box_run->events.push_back("box destroyed");
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

// Runs inside the box's loop: the settings window closes first, the user answers the box next.
void CALLBACK while_the_box_is_up(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = editor_box();
  // The timer may fire before the box exists. Such a tick does not count as a step, and the next
  // one tries again.
  if (!box) return;
  if (g_box_run->step == 0) {
    // Deletes the settings window while the editor's Apply handler is still waiting for the box.
    // The event is noted after the delete returns, so an editor destroyed during it would appear
    // earlier in the list.
    delete g_box_run->settings;
    g_box_run->events.push_back("settings closed");
  } else {
    ::KillTimer(nullptr, timer);
    // The answer is posted, so this callback returns before the box handles it and closes.
    g_box_run->events.push_back("box answered");
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  ++g_box_run->step;
}

TEST_F(profile_pane_test, an_editor_whose_failed_save_box_is_up_outlives_the_box_when_the_settings_window_closes) {
  given_profiles({L"A"});
  open_pane();
  choose(0);
  press(id_t::edit_button);
  ASSERT_EQ(pane->editors.size(), 1u);
  g_t::ch_div_config_t* editor = pane->editors[0];
  box_run_t run;
  run.editor = editor->hwnd();
  run.settings = window;
  g_box_run = &run;
  // Held open without sharing: Apply cannot write the file and shows its box.
  HANDLE held = ::CreateFileW(file_of(L"A").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // The hook is limited to this thread, which is why it needs no module handle.
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, record_destroys, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ::SetTimer(nullptr, 0, 100, while_the_box_is_up);
  ::SendMessageW(run.editor, WM_COMMAND, MAKEWPARAM(g_t::ch_div_config_t::id_t::apply, BN_CLICKED),
                 reinterpret_cast<LPARAM>(editor->apply_button));
  ::UnhookWindowsHookEx(hook);
  ::CloseHandle(held);
  // The record is a local of this test, so the global must not keep pointing to it. The Apply
  // message above returns only after the box was answered, by which time the timer has been
  // stopped.
  g_box_run = nullptr;
  window = nullptr;  // deleted inside the box's loop

  // The order is the point: the editor outlives both the settings window and its own box, so the
  // handler never returns into a destroyed editor.
  EXPECT_EQ(run.events, (std::vector<std::string>{"settings closed", "box answered", "box destroyed", "editor destroyed"}));
  EXPECT_FALSE(::IsWindow(run.editor));
}

TEST_F(profile_pane_test, the_name_editor_is_centred_and_its_ways_out_but_ok_give_no_name) {
  given_profiles({L"A"});
  open_pane();
  struct case_t {
    answer_t how;
    // A quit message that ends the name editor's loop has to be posted again, or the program's
    // outer loop would never see it.
    bool quit_posted_again;
  } cases[] = {{answer_t::cancel, false}, {answer_t::close_box, false}, {answer_t::program_quit, true}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.how));
    answer_name_editor(L"given", c.how);
    press(id_t::add_button);
    EXPECT_EQ(listed(), (names_t{L"A"}));
    EXPECT_FALSE(g_t::test::file_exists(file_of(L"given")));
    EXPECT_EQ(::FindWindowW(L"config_pain_ch_div_profile_t_text_editor_t", nullptr), nullptr);
    MSG quit;
    // Takes the quit message out of the queue, so it can neither end a later loop nor be counted
    // in the next case.
    const bool posted = ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    EXPECT_EQ(posted, c.quit_posted_again);
    if (posted) EXPECT_EQ(quit.wParam, 7u);
  }
  const auto& seen = g_t::test::seen_editor();
  EXPECT_EQ(seen.client.right, 300);
  EXPECT_EQ(seen.client.bottom, 93);
  RECT over;
  ::GetWindowRect(pane->hwnd(), &over);
  // Centring is worked out on the page's rectangle with the editor's outer size, frame included.
  // For a page from 100 to 600 and an editor 320 wide, the left edge is 100 + (500 - 320) / 2 =
  // 190.
  const int w = seen.window.right - seen.window.left, h = seen.window.bottom - seen.window.top;
  EXPECT_EQ(seen.window.left, over.left + (over.right - over.left - w) / 2);
  EXPECT_EQ(seen.window.top, over.top + (over.bottom - over.top - h) / 2);
}

}  // namespace
