// The settings window of a real main window following the profile folder: files deleted, renamed,
// added and edited on disk and announced through the shell reach the profile page's list, the
// audio-output page's list, the open profile editors and the window's player.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/settings/chd_file.h"
#include "core/settings/config_params.h"
#include "player/pane/player_window.h"
#include "settings/profiles/ch_div_config.h"
#include "settings/player/config_pain_audio.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "settings/frame/config_window.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::config_pain_ch_div_profile_t;
using names_t = std::vector<std::wstring>;
using id_t = config_pain_ch_div_profile_t::id_t;

// The profile names the tests make, to pick them out of the audio-output page's other outputs.
const std::set<std::wstring> test_names = {L"A", L"B", L"C", L"Bee", L"D"};

// Plain concatenation, so the folder path has to end in a separator already: L"A" gives that path
// followed by A.chd.
std::wstring file_of(const std::wstring& name) { return g_t::ch_div_dir() + name + L".chd"; }
bool file_exists(const std::wstring& name) { return ::GetFileAttributesW(file_of(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Takes bare file names with their extension and adds the folder itself. The notification changes
// nothing on disk, so the tests change the file first and announce it afterwards. Without new_file
// the second path is null, which suits the events that concern a single file; a rename passes both
// names. The call does not wait for delivery, which is why the callers run the message loop next.
void announce(LONG event, const std::wstring& file, const std::wstring& new_file = L"") {
  const std::wstring dir = g_t::ch_div_dir();
  ::SHChangeNotify(event, SHCNF_PATHW, (dir + file).c_str(), new_file.empty() ? nullptr : (dir + new_file).c_str());
}

// A list control's texts (list box or combo box).
names_t texts(HWND control, bool combo) {
  // List boxes and combo boxes answer different messages with the same meaning, so one loop serves
  // both once the three numbers are picked.
  const UINT get_count = combo ? CB_GETCOUNT : LB_GETCOUNT;
  const UINT get_len = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT get_text = combo ? CB_GETLBTEXT : LB_GETTEXT;
  names_t out;
  const int n = static_cast<int>(::SendMessageW(control, get_count, 0, 0));
  for (int i = 0; i < n; ++i) {
    // The reported length leaves out the terminator that the control writes, hence the extra
    // element: "Bee" needs a buffer of 4.
    std::wstring t(static_cast<size_t>(::SendMessageW(control, get_len, i, 0)) + 1, L'\0');
    ::SendMessageW(control, get_text, i, reinterpret_cast<LPARAM>(t.data()));
    // Cuts the buffer at the terminator. This also covers a reported length larger than the text,
    // which Windows permits for these messages; without it the strings would carry trailing nulls
    // and compare unequal.
    t.resize(wcslen(t.c_str()));
    out.push_back(t);
  }
  return out;
}

class profile_folder : public g_t::test::main_window_test_t {
 protected:
  // The order matters: files and settings records come first, then the player's outputs, then the
  // window, so that the pages open on a state in which disk and settings already agree. A failed
  // assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    // The audio-output page commits its choice when the window closes: the stored one comes back after.
    settings()->with_lock([&](g_t::config_params_t& c) {
      stored_output = c.player_audio_output;
      stored_take_over = c.player_audio_output_take_over;
      c.player_audio_output.clear();
    });
    clear_profiles();
    for (const wchar_t* name : {L"A", L"B", L"C"}) {
      auto p = std::make_unique<ch_div_params_t>();
      p->name = name;
      ASSERT_TRUE(p->save());
      settings()->with_lock([&](g_t::config_params_t& c) { c.ch_div_params.push_back(std::move(p)); });
    }
    view()->init_audio_outputs(nullptr);
    window = new g_t::config_window_t(keeper);
    // The panes are held by a base type, so the two pages are found by their dynamic type instead
    // of by position. A page that is not found leaves its pointer null for the assertions below.
    for (auto& p : window->panes) {
      if (auto* found = dynamic_cast<config_pain_ch_div_profile_t*>(p.get())) pane = found;
      if (auto* found = dynamic_cast<g_t::config_pain_audio_t*>(p.get())) audio = found;
    }
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(listed(), (names_t{L"A", L"B", L"C"}));
  }
  void TearDown() override {
    // The window goes before the stored output is put back: closing it commits the audio page's
    // choice, which would otherwise overwrite the restored values.
    delete g_t::config_window_t::current();
    clear_profiles();
    view()->init_audio_outputs(nullptr);
    settings()->with_lock([&](g_t::config_params_t& c) {
      c.player_audio_output = stored_output;
      c.player_audio_output_take_over = stored_take_over;
    });
    settings()->write();
  }
  static void clear_profiles() {
    settings()->with_lock([](g_t::config_params_t& c) { c.ch_div_params.clear(); });
    // Covers the names that tests create later, such as Bee and D, as well as the three from
    // SetUp. Failure for a file that does not exist is ignored.
    for (const std::wstring& name : test_names) ::DeleteFileW(file_of(name).c_str());
  }
  static g_t::config_params_t* settings() { return g_t::config_params_t::inst(); }
  static g_t::player_view_t* view() { return keeper->player_window->view.get(); }

  names_t listed() const { return texts(pane->list_box, false); }
  // The audio-output page's entries that are profiles of the test.
  names_t output_page_profiles() const {
    names_t out;
    for (const std::wstring& t : texts(audio->combo, true))
      if (test_names.count(t)) out.push_back(t);
    return out;
  }
  static names_t profile_names() {
    // Copies the names while the lock is held, so callers compare them without holding it.
    return settings()->with_lock([](const g_t::config_params_t& c) {
      names_t n;
      for (const auto& p : c.ch_div_params) n.push_back(p->name);
      return n;
    });
  }
  static names_t player_outputs() {
    names_t n;
    for (const auto& o : view()->outputs)
      if (o->kind == player_audio_output_t::ch_div_kind) n.push_back(o->name);
    return n;
  }
  // Runs the loop until the profile page lists `expected`.
  bool page_lists(const names_t& expected) {
    // The announcement arrives through the message loop, so the list is read again as the loop
    // runs instead of once after a fixed pause.
    return run_until([&] { return listed() == expected; }, 10000);
  }
  // Setting the selection by message sends the parent no selection-change notification, so the
  // page has to read the current row when a command comes.
  void choose(int index) { ::SendMessageW(pane->list_box, LB_SETCURSEL, index, 0); }
  void press(int id) {
    HWND button = ::GetDlgItem(pane->hwnd(), id);
    ::SendMessageW(pane->hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  }

  g_t::config_window_t* window = nullptr;
  config_pain_ch_div_profile_t* pane = nullptr;
  g_t::config_pain_audio_t* audio = nullptr;
  std::wstring stored_output;
  int stored_take_over = 0;
};

// Deleting A moves B from row 0 + 1 to row 0. If the page's rows and the settings' records did not
// shift together, the delete button would hit a neighbour's file.
TEST_F(profile_folder, after_a_file_deleted_outside_delete_on_the_next_entry_deletes_that_profiles_file) {
  ASSERT_TRUE(::DeleteFileW(file_of(L"A").c_str()));
  announce(SHCNE_DELETE, L"A.chd");
  // Waits for the settings alone; the list, the audio page and the player are then compared
  // without a further wait.
  ASSERT_TRUE(run_until([] { return profile_names() == names_t{L"B", L"C"}; }, 10000));
  EXPECT_EQ(listed(), (names_t{L"B", L"C"}));
  EXPECT_EQ(output_page_profiles(), (names_t{L"B", L"C"}));
  EXPECT_EQ(player_outputs(), (names_t{L"B", L"C"}));

  const names_t shown = listed();
  choose(static_cast<int>(std::find(shown.begin(), shown.end(), L"B") - shown.begin()));
  press(id_t::delete_button);
  // B's file gone and C's still there shows that the row led to its own profile and not to the
  // next one.
  EXPECT_FALSE(file_exists(L"B"));
  EXPECT_TRUE(file_exists(L"C"));
  EXPECT_EQ(listed(), (names_t{L"C"}));
  EXPECT_EQ(profile_names(), (names_t{L"C"}));
}

// The rows build on each other: A, B, C becomes A, Bee, C, then gains D, then loses A. They cannot
// be reordered or run singly.
TEST_F(profile_folder, renamed_and_new_files_reach_both_pages_and_the_player) {
  struct row_t {
    const char* what;
    std::function<void()> change;  // on disk, announced
    names_t listed;                // by the profile page, the settings and the audio-output page
    std::wstring chosen;           // the profile page's selected entry, where one was chosen before
  };
  const row_t rows[] = {
      {"rename of the chosen profile",
       [] {
         ASSERT_TRUE(::MoveFileW(file_of(L"B").c_str(), file_of(L"Bee").c_str()));
         announce(SHCNE_RENAMEITEM, L"B.chd", L"Bee.chd");
       },
       {L"A", L"Bee", L"C"}, L"Bee"},
      {"new file",
       [] {
         // Saved to disk without being added to the settings, so the announcement is what has to
         // bring it in.
         ch_div_params_t d;
         d.name = L"D";
         ASSERT_TRUE(d.save());
         announce(SHCNE_CREATE, L"D.chd");
       },
       {L"A", L"Bee", L"C", L"D"}, L"Bee"},
      {"file renamed to another kind",
       [] {
         // The new extension makes this rename a removal from the lists. The text file is deleted
         // at the end of the test because clear_profiles handles .chd names alone.
         ASSERT_TRUE(::MoveFileW(file_of(L"A").c_str(), (g_t::ch_div_dir() + L"A.txt").c_str()));
         announce(SHCNE_RENAMEITEM, L"A.chd", L"A.txt");
       },
       {L"Bee", L"C", L"D"}, L"Bee"},
  };
  choose(1);
  // This combo box also offers outputs that are not profiles, so B's position is searched for by
  // name.
  const names_t offered = texts(audio->combo, true);
  const auto b = std::find(offered.begin(), offered.end(), L"B");
  ASSERT_NE(b, offered.end());
  ::SendMessageW(audio->combo, CB_SETCURSEL, static_cast<WPARAM>(b - offered.begin()), 0);
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    row.change();
    ASSERT_TRUE(page_lists(row.listed)) << testing::PrintToString(listed());
    EXPECT_EQ(profile_names(), row.listed);
    EXPECT_EQ(output_page_profiles(), row.listed);
    EXPECT_EQ(player_outputs(), row.listed);
    // The selection has to follow the profile, not the row number: Bee is at 1 after the first two
    // changes and at 0 once A has left. The check for -1 comes before the index is used.
    const int chosen = static_cast<int>(::SendMessageW(pane->list_box, LB_GETCURSEL, 0, 0));
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(listed()[static_cast<size_t>(chosen)], row.chosen);
    const int offered_choice = static_cast<int>(::SendMessageW(audio->combo, CB_GETCURSEL, 0, 0));
    ASSERT_GE(offered_choice, 0);
    EXPECT_EQ(texts(audio->combo, true)[static_cast<size_t>(offered_choice)], row.chosen);
  }
  ::DeleteFileW((g_t::ch_div_dir() + L"A.txt").c_str());
}

TEST_F(profile_folder, an_edit_on_disk_reaches_the_open_editor_of_that_profile) {
  struct row_t {
    const char* what;
    std::function<void(const ch_div_params_t&)> announce_save;
  };
  // Both rows save the file in the same way; they differ in the events announced afterwards.
  const row_t rows[] = {
      {"changed in place", [](const ch_div_params_t& p) { announce(SHCNE_UPDATEITEM, p.name + L".chd"); }},
      // A save writes a temporary file that then replaces the profile's file.
      {"replaced by a save",
       [](const ch_div_params_t& p) {
         announce(SHCNE_CREATE, p.name + L".chd.tmp");
         announce(SHCNE_RENAMEITEM, p.name + L".chd.tmp", p.name + L".chd");
       }},
  };
  choose(1);
  press(id_t::edit_button);
  ASSERT_EQ(pane->editors.size(), 1u);
  g_t::ch_div_config_t* editor = pane->editors[0];
  uint32_t ways = editor->params.ways;
  for (const row_t& row : rows) {
    SCOPED_TRACE(row.what);
    ch_div_params_t edited;
    ASSERT_TRUE(edited.load(L"B"));
    // Switches between 2 and 3, so every row asks for a value the editor does not yet hold and the
    // wait below cannot succeed on the old one.
    ways = ways == 2 ? 3 : 2;
    edited.ways = ways;
    ASSERT_TRUE(edited.save());
    row.announce_save(edited);
    ASSERT_TRUE(run_until([&] { return editor->params.ways == ways; }, 10000)) << "the editor kept its profile";
    // The combo box index is one below the number of ways: 3 ways is entry 2.
    EXPECT_EQ(::SendMessageW(editor->ways_combo, CB_GETCURSEL, 0, 0), static_cast<LRESULT>(ways) - 1);
    EXPECT_EQ(settings()->with_lock([](const g_t::config_params_t& c) { return c.ch_div_params[1]->ways; }), ways);
    // The temporary file's events must not add an entry or move one.
    EXPECT_EQ(listed(), (names_t{L"A", L"B", L"C"}));
    EXPECT_EQ(output_page_profiles(), (names_t{L"A", L"B", L"C"}));
  }
}

}  // namespace
