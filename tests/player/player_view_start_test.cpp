// Starting items in a main window's player view against the recording stand-in of the playback
// program: the command order of a fresh start, of a hand-over of a prepared item and of the output
// and profile restarts, and what the same item does when it is started again.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/main_window/main_window.h"
#include "core/settings/chd_file.h"
#include "core/settings/config_params.h"
#include "player/view/ch_div_folder.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"

namespace {

using g_t::path_t;
using g_t::player_view_t;
using codes_t = std::vector<uint32_t>;

// Two streams in group 1, the second flagged by the process.
const char* const two_streams =
    "5 u32:2 fill:36:0 u32:0 u32:0 u32:1 text:en fill:4092:0 u32:4 fill:4:0"
    " fill:36:0 u32:1 u32:0 u32:1 text:de fill:4092:0 u32:7 fill:4:0\n";

// The codes of the 200 ms refresh, left out where only the order of the others counts.
codes_t without_refresh(const codes_t& codes) {
  // Requests of the refresh fall at places that depend on timing, so an exact comparison drops
  // them: {2, 3, 12, 2, 31} becomes {12, 31}. A test that cares about one of these codes has to
  // look at the unfiltered list.
  static const std::set<uint32_t> refresh = {2, 3, 4, 16, 18, 19, 20, 22, 26, 27};
  codes_t out;
  for (uint32_t c : codes)
    if (!refresh.count(c)) out.push_back(c);
  return out;
}

// The start position a set_path request carried (its last four bytes).
uint32_t start_of(const std::string& line) {
  // The log writes the request's bytes in hex, so four bytes are eight characters. A line shorter
  // than that would make substr throw std::out_of_range.
  const std::string hex = line.substr(line.size() - 8);
  uint32_t v = 0;
  // The bytes stand lowest first, so the loop goes from the last pair back to the first:
  // "4d000000" adds up 0, 0, 0 and then 0x4d, which gives 77.
  for (int i = 3; i >= 0; --i) v = v * 256 + static_cast<uint32_t>(std::stoul(hex.substr(static_cast<size_t>(i) * 2, 2), nullptr, 16));
  return v;
}

using g_t::change_notify_t;

// A notification as the shell gives it for a file of the profile folder.
void notify(long event, const std::wstring& name, const std::wstring& new_name = L"") {
  // Zeroed first, so that path2 stays an empty string for events that have only one name, such as
  // a create or a delete.
  change_notify_t::cn_event_t ev = {};
  ev.event = static_cast<int32_t>(event);
  const std::wstring folder = g_t::ch_div_dir();
  wcscpy(ev.path1, (folder + name).c_str());
  if (!new_name.empty()) wcscpy(ev.path2, (folder + new_name).c_str());
  // The handler is called directly rather than through the shell, so a test can look at the
  // profiles and outputs as soon as this returns.
  g_t::on_shell_change_ch_div(&ev);
}

// Saves the profile as the settings window does, with the notifications that saving gives.
void save_with_notifications(const ch_div_params_t& p) {
  // A failed ASSERT leaves only this helper: no notification is given then, but the calling test
  // goes on.
  ASSERT_TRUE(p.save());
  // The profile is written under a temporary name and then renamed. For "Alpha" the handler sees
  // Alpha.chd.tmp created and then renamed to Alpha.chd, and must end up with one profile called
  // "Alpha".
  notify(SHCNE_CREATE, p.name + L".chd.tmp");
  notify(SHCNE_RENAMEITEM, p.name + L".chd.tmp", p.name + L".chd");
}

std::vector<std::wstring> profile_names() {
  // The names are copied out under the lock, so the caller can search them without holding it; a
  // later change to the profiles needs a new call.
  return g_t::config_params_t::inst()->with_lock([](const g_t::config_params_t& c) {
    std::vector<std::wstring> names;
    for (const auto& p : c.ch_div_params) names.push_back(p->name);
    return names;
  });
}

class player_view_start : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    run = new player_test::stand_in_box_t("pvstart");
    player_view_t::process_t::set_options(run->options(10));
    for (const wchar_t* name : {L"a.wav", L"b.wav", L"c.wav"}) g_t::test::write_file_bytes(run->box.dir() + name, "RIFF");
    // Registers a profile called "prof" for the whole suite. The tests choose it by name, once as
    // "PROF", which must find it too.
    g_t::config_params_t::inst()->with_lock([](g_t::config_params_t& c) {
      auto f = std::make_unique<g_t::ds_filter_t>();
      f->name = L"prof";
      f->filters = {L"Some Filter"};
      c.ds_filters.push_back(std::move(f));
      c.player_ds_filter_take_over = 0;
      c.player_audio_output_take_over = 0;
    });
  }
  // The playing process is closed before the box goes, since the box holds the program it runs and
  // its logs.
  static void TearDownTestSuite() {
    if (view()->process) close_view();
    delete run;
    run = nullptr;
  }
  // Stopping can leave prepared items still being released, so messages are pumped until the view
  // counts none pending.
  static void close_view() {
    run_op(keeper, [] { view()->stop(false, true); });
    run_until([] { return view()->pending_preload_releases == 0; });
  }

  static player_view_t* view() { return keeper->player_window->view.get(); }
  static bool listed(const std::wstring& name) {
    for (const auto& o : view()->outputs)
      if (o->name == name) return true;
    return false;
  }
  // The position in the view's list is what set_audio_output_async takes. The match is exact, case
  // included, and an absent name gives -1.
  static int index_of(const std::wstring& name) {
    for (size_t i = 0; i < view()->outputs.size(); ++i)
      if (view()->outputs[i]->name == name) return static_cast<int>(i);
    return -1;
  }
  static path_t file(const wchar_t* name) { return make(run->box.dir() + name); }

  // Runs `body` in an operation; then the poll stops, so that the logs hold only what the body sent.
  static std::string op(std::function<void()> body) {
    // The result is run_op's word for how the operation ended, such as "done" or "failed"; the
    // timer is killed whichever it was.
    std::string result = run_op(keeper, std::move(body));
    ::KillTimer(view()->hwnd(), player_view_t::poll_timer);
    return result;
  }

  // The process started since `before`; 0 when none or several.
  static DWORD started_since(const std::vector<DWORD>& before) {
    DWORD found = 0;
    int count = 0;
    // Both assignments belong to the if, through the comma. With 40 before and 40, 52 now the
    // result is 52; with 40, 52, 60 now it is 0, so a test that expects one new process also fails
    // when two were started.
    for (DWORD id : run->started())
      if (std::find(before.begin(), before.end(), id) == before.end()) found = id, ++count;
    return count == 1 ? found : 0;
  }

  // Made in SetUpTestSuite and deleted in TearDownTestSuite. It is static because the suite's
  // set-up and the static helpers use it without a test object.
  static player_test::stand_in_box_t* run;
};

player_test::stand_in_box_t* player_view_start::run = nullptr;

// The rows depend on their order: the third starts the item the second left running, and the fifth
// the one the fourth left paused. Code 28 appears only with a profile, and code 6 only where the
// script lists streams, which the paused row's does not.
TEST_F(player_view_start, fresh_starts_send_their_commands_in_order_and_the_same_item_is_not_started_again) {
  struct case_t {
    const char* what;
    std::string script;
    const wchar_t* file;
    const wchar_t* profile;
    bool new_process;
    codes_t codes;  // of the new process, or the further codes of the running one
  } cases[] = {
      {"fresh start with a profile", std::string(two_streams) + "2 u32:10\n3 u32:600\n4 u32:2\n", L"a.wav", L"PROF", true,
       {32, 0, 28, 7, 9, 11, 5, 6, 21, 12, 31, 23}},
      {"fresh start without a profile", std::string(two_streams) + "2 u32:10\n3 u32:600\n4 u32:2\n", L"b.wav", L"", true,
       {32, 0, 7, 9, 11, 5, 6, 21, 12, 31, 23}},
      {"the same item running does nothing", "", L"b.wav", L"", false, {}},
      {"a paused item", "2 u32:10\n3 u32:600\n4 u32:1\n", L"c.wav", L"", true,
       {32, 0, 7, 9, 11, 5, 21, 12, 31, 23}},
      {"the same item paused resumes", "", L"c.wav", L"", false, {12}},
  };
  // The process of the latest fresh start: the one that must get 14 when another replaces it, and
  // the one whose log is read when a row starts none.
  DWORD previous = 0;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // A row without a script continues with the process already running, so the script is left as
    // it was.
    if (!c.script.empty()) run->write_script(c.script);
    view()->ds_filter_name = c.profile;
    const std::vector<DWORD> before = run->started();
    // The length of the running process's log before the start; what comes after it is this row's
    // doing. It is 0 while there is no earlier process.
    const size_t running_before = previous ? run->codes(previous).size() : 0;
    path_t p = file(c.file);
    ASSERT_EQ(op([&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    const DWORD pid = started_since(before);
    if (c.new_process) {
      ASSERT_NE(pid, 0u);
      EXPECT_EQ(without_refresh(run->codes(pid)), c.codes);
      // The comparison above has dropped code 2, so the unfiltered list is needed to see that a
      // refresh took place between 12 and 31.
      const codes_t all = run->codes(pid);
      const auto play = std::find(all.begin(), all.end(), 12u);
      const auto graph = std::find(all.begin(), all.end(), 31u);
      EXPECT_NE(std::find(play, graph, 2u), graph) << "the refresh comes between 12 and 31";
      if (previous) {
        // The old process writes its log in its own time, so the test waits for 14 instead of
        // reading once. It must be the last code: nothing may be sent to that process afterwards.
        ASSERT_TRUE(g_t::test::wait_until(5000, [&] {
          const codes_t old = run->codes(previous);
          return !old.empty() && old.back() == 14u;
        })) << "the previous process gets 14";
      }
      const std::vector<std::string> lines = run->log(pid);
      // The value 7 is the one the script puts in the second stream's entry, written lowest byte
      // first. A log without a 6 passes this loop; whether 6 was sent at all is settled by the
      // comparison of codes.
      for (const std::string& l : lines) {
        if (l.rfind("6 ", 0) == 0) {
          EXPECT_EQ(l, "6 07000000") << "the stream the process flagged";
        }
      }
      previous = pid;
    } else {
      EXPECT_EQ(pid, 0u) << "no process is started";
      const codes_t all = run->codes(previous);
      // Only the part of the log past the earlier length counts: it is empty for the item already
      // running, and a single 12 for the paused one.
      codes_t further(all.begin() + static_cast<ptrdiff_t>(running_before), all.end());
      EXPECT_EQ(without_refresh(further), c.codes);
    }
  }
}

// Preparing and handing over are two calls of play_async for the same file: the first with the
// fifth argument true, which fills preloads, the second with the fourth true, which takes the
// prepared process into the view.
TEST_F(player_view_start, a_prepared_item_is_handed_over_with_only_the_refresh_31_and_23) {
  run->write_script(std::string(two_streams) + "2 u32:50\n3 u32:600\n4 u32:2\n20 u32:1\n");
  path_t first = file(L"a.wav"), next = file(L"b.wav");
  ASSERT_EQ(op([&] { view()->play_async(first, 0, false, false, false, -1); }), "done");
  const std::vector<DWORD> before = run->started();
  ASSERT_EQ(op([&] { view()->play_async(next, 0, false, false, true, -1); }), "done");
  // Waits for any status but 0, so that a failed preparation ends the wait at once and shows up as
  // a wrong status below, not as a time-out. The list is read under the view's lock.
  ASSERT_TRUE(run_until([] {
    g_t::lock_t l(view()->lock);
    return !view()->preloads.empty() && view()->preloads[0]->status != 0;
  }));
  const DWORD prepared = started_since(before);
  ASSERT_NE(prepared, 0u);
  EXPECT_EQ(view()->preloads[0]->status, 1);
  // Unlike a fresh start, the preparation sends no 21 or 31, and 23 comes before 12. The 31 and
  // another 23 follow at the hand-over.
  EXPECT_EQ(without_refresh(run->codes(prepared)), (codes_t{32, 0, 7, 9, 11, 5, 6, 23, 12}));
  const size_t prepared_count = run->codes(prepared).size();

  ASSERT_EQ(op([&] { view()->play_async(next, 0, false, true, false, -1); }), "done");
  // `before` was taken ahead of the preparation, so the prepared process is still the one new id;
  // a second process would turn the result into 0.
  EXPECT_EQ(started_since(before), prepared) << "no further process";
  EXPECT_EQ(view()->process->process_id(), prepared);
  const codes_t all = run->codes(prepared);
  codes_t further(all.begin() + static_cast<ptrdiff_t>(prepared_count), all.end());
  // Code 2 is part of the refresh and would be filtered out of the next comparison, so its place
  // at the front is checked on the full list.
  EXPECT_EQ(further.front(), 2u) << "the hand-over asks the position first";
  EXPECT_EQ(without_refresh(further), (codes_t{31, 23}));
}

// The script answers 2 with position 77 and 4 with the paused state. Each restart must pass that
// position to a new process and end in 31, 12, 13, where a fresh start ends in 12, 31, 23.
TEST_F(player_view_start, output_and_profile_restarts_keep_position_and_pause) {
  run->write_script(std::string(two_streams) + "2 u32:77\n3 u32:600\n4 u32:1\n");
  view()->ds_filter_name.clear();
  path_t p = file(L"c.wav");
  ASSERT_EQ(op([&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
  ASSERT_GE(view()->outputs.size(), 1u) << "the null sink's session lists outputs";
  struct case_t {
    const char* what;
    std::function<void()> restart;
    codes_t codes;
  } cases[] = {
      {"output", [] { view()->set_audio_output_async(static_cast<int>(view()->outputs.size()) - 1); },
       {32, 0, 7, 9, 11, 5, 6, 21, 31, 12, 13}},
      {"profile", [] { view()->set_ds_filter_async(L"prof"); }, {32, 0, 28, 7, 9, 11, 5, 6, 21, 31, 12, 13}},
  };
  // The rows follow one another on the same item: the profile restart replaces the process that
  // the output restart made, so the old id is read anew in each row.
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD old = view()->process->process_id();
    const std::vector<DWORD> before = run->started();
    ASSERT_EQ(op(c.restart), "done");
    const DWORD pid = started_since(before);
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(view()->process->process_id(), pid);
    EXPECT_EQ(without_refresh(run->codes(pid)), c.codes);
    // Request 9 carries the path and, at its end, the start position. The old process said 77, so
    // the new one's line must end in 4d000000.
    for (const std::string& l : run->log(pid)) {
      if (l.rfind("9 ", 0) == 0) {
          EXPECT_EQ(start_of(l), 77u);
        }
    }
    EXPECT_TRUE(g_t::test::wait_until(5000, [&] {
      const codes_t codes = run->codes(old);
      return !codes.empty() && codes.back() == 14u;
    }));
  }
  // The first row chose the last output; it must still be selected after the profile restart that
  // followed.
  EXPECT_TRUE(view()->outputs.back()->selected);
}

TEST_F(player_view_start, a_failed_output_or_profile_restart_keeps_the_new_choice_with_the_poll_stopped) {
  struct case_t {
    const char* what;
    std::function<void()> restart;
    std::function<bool()> chosen;
    bool keeps_old;  // the profile restart leaves the old process in the view, the output restart none
  } cases[] = {
      {"output", [] { view()->set_audio_output_async(0); }, [] { return view()->outputs[0]->selected; }, false},
      {"profile", [] { view()->set_ds_filter_async(L"prof"); }, [] { return view()->ds_filter_name == L"prof"; }, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    run->write_script(std::string(two_streams) + "2 u32:77\n3 u32:600\n4 u32:2\n");
    // Cleared in each row, so that choosing "prof" is a change and the first start sends no
    // profile.
    view()->ds_filter_name.clear();
    path_t p = file(L"a.wav");
    ASSERT_EQ(op([&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    player_view_t::process_t* old = view()->process;
    const DWORD old_pid = old->process_id();
    // Written only once the item plays: the process the restart starts answers 9 with 0, and that
    // makes the restart fail.
    run->write_script("9 u32:0\n");
    ASSERT_EQ(op(c.restart), "failed");
    EXPECT_EQ(view()->process, c.keeps_old ? old : nullptr);
    // The failure does not undo the choice: the new output stays selected, or the new profile name
    // stays set, although no new process plays with it.
    EXPECT_TRUE(c.chosen());
    const auto positions_asked = [&] {
      const codes_t codes = run->codes(old_pid);
      return std::count(codes.begin(), codes.end(), 2u);
    };
    const auto polled = positions_asked();
    run_until([] { return false; }, 1000);
    EXPECT_EQ(positions_asked(), polled) << "no poll after the failure";
    // After the output row the view has no process left, so there is something to close only after
    // the profile row.
    if (view()->process) close_view();
  }
}

TEST_F(player_view_start, the_profile_folder_reaches_the_profiles_and_the_outputs) {
  run->write_script(std::string(two_streams) + "2 u32:10\n3 u32:600\n4 u32:1\n");
  view()->ds_filter_name.clear();
  path_t p = file(L"a.wav");
  ASSERT_EQ(op([&] { view()->play_async(p, 0, false, false, false, -1); }), "done");

  ch_div_params_t alpha;
  alpha.name = L"Alpha";
  save_with_notifications(alpha);
  std::vector<std::wstring> names = profile_names();
  EXPECT_NE(std::find(names.begin(), names.end(), L"Alpha"), names.end()) << "a saved new profile is added";
  // The file's extension must be taken off: "Alpha.chd" gives the profile "Alpha" and no second
  // entry under the full file name.
  EXPECT_EQ(std::find(names.begin(), names.end(), L"Alpha.chd"), names.end()) << "no profile of the file's full name";
  EXPECT_TRUE(listed(L"Alpha"));

  const std::wstring dir = g_t::ch_div_dir();
  // The file itself is renamed as well as the notification given, because the profile is loaded
  // from disk under its new name further on.
  ASSERT_TRUE(::MoveFileW((dir + L"Alpha.chd").c_str(), (dir + L"Beta.chd").c_str()));
  notify(SHCNE_RENAMEITEM, L"Alpha.chd", L"Beta.chd");
  names = profile_names();
  EXPECT_EQ(std::find(names.begin(), names.end(), L"Alpha"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), L"Beta"), names.end());
  EXPECT_TRUE(listed(L"Beta"));
  EXPECT_FALSE(listed(L"Alpha"));

  // An edit of the chosen profile goes to the running process with 8; refused, the item restarts.
  run->write_script(std::string(two_streams) + "2 u32:10\n3 u32:600\n4 u32:1\n8 u32:1\n8 u32:0\n");
  // Choosing Beta starts a process with the new script, whose two lines for 8 answer the first
  // edit with 1 and the second with 0.
  ASSERT_EQ(op([] { view()->set_audio_output_async(index_of(L"Beta")); }), "done");
  const DWORD pid = view()->process->process_id();
  ch_div_params_t beta;
  ASSERT_TRUE(beta.load(L"Beta"));
  // Picks a value that differs from the loaded one whatever that is: 2 becomes 3, anything else
  // becomes 2. The same step before the second save changes it again, so both saves are real
  // edits.
  beta.ways = beta.ways == 2 ? 3 : 2;
  save_with_notifications(beta);
  codes_t codes = run->codes(pid);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 8u), 1);
  // Taken after the accepted edit, so that only a process started by the refused one counts as
  // new.
  const std::vector<DWORD> before = run->started();
  beta.ways = beta.ways == 2 ? 3 : 2;
  save_with_notifications(beta);
  // The restart is not finished when the notification returns. The wait ends when exactly one new
  // process exists and the view has taken it over.
  ASSERT_TRUE(run_until([&] { return started_since(before) != 0 && view()->process &&
                                     view()->process->process_id() == started_since(before); }));
  // The log of the process from before the restart: it was asked both times, and its refusal of
  // the second edit brought the restart.
  codes = run->codes(pid);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 8u), 2);
  ::KillTimer(view()->hwnd(), player_view_t::poll_timer);

  ASSERT_TRUE(::DeleteFileW((dir + L"Beta.chd").c_str()));
  notify(SHCNE_DELETE, L"Beta.chd");
  names = profile_names();
  EXPECT_EQ(std::find(names.begin(), names.end(), L"Beta"), names.end());
  EXPECT_FALSE(listed(L"Beta"));
}

TEST_F(player_view_start, a_cancelled_output_or_profile_restart_brings_back_the_old_process_choice_and_poll) {
  // The choices the view shows: which outputs are selected, then the profile's name.
  const auto choices = [] {
    // A copy by value, taken before the restart and again after the cancel. With two outputs, the
    // first selected and no profile, it is "x", "-" and an empty name.
    std::vector<std::wstring> now;
    for (const auto& o : view()->outputs) now.push_back(o->selected ? L"x" : L"-");
    now.push_back(view()->ds_filter_name);
    return now;
  };
  struct case_t {
    const char* what;
    std::function<void()> restart;
    bool keeps_old;  // the profile restart leaves the old process in the view meanwhile
  } cases[] = {
      {"output",
       [] { view()->set_audio_output_async(view()->outputs[0]->selected ? 1 : 0); }, false},
      {"profile", [] { view()->set_ds_filter_async(L"prof"); }, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    run->write_script(std::string(two_streams) + "2 u32:10\n3 u32:600\n4 u32:1\n");
    view()->ds_filter_name.clear();
    path_t p = file(L"b.wav");
    ASSERT_EQ(op([&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    ASSERT_GE(view()->outputs.size(), 2u);
    player_view_t::process_t* old = view()->process;
    const DWORD old_pid = old->process_id();
    const std::vector<std::wstring> choice = choices();

    run->write_script("9 sleep:3000 u32:1\n");  // the new process holds the restart at its item
    const std::vector<DWORD> before = run->started();
    // Shared with the operation, which holds its own reference, so the string stays valid even if
    // the test returns early.
    auto result = std::make_shared<std::string>("running");
    {
      g_t::wid_scope_t scope(keeper->id);
      // Started directly and not through op, which would wait for the end: the test has to go on
      // while the restart hangs.
      g_t::a_sync(1, false) << [result, restart = c.restart] {
        try {
          restart();
          *result = "done";
        } catch (const g_t::cancel_t&) {
          *result = "cancelled";
          // Thrown on after being noted, so that the operation itself still ends as cancelled.
          throw;
        }
      };
    }
    // Once the new process has logged 9 it is in its 3 s sleep, so the cancel reaches the restart
    // halfway.
    ASSERT_TRUE(run_until([&] {
      const DWORD pid = started_since(before);
      if (!pid) return false;
      const codes_t codes = run->codes(pid);
      return std::find(codes.begin(), codes.end(), 9u) != codes.end();
    }));
    EXPECT_EQ(view()->process, c.keeps_old ? old : nullptr) << "during the switch";
    // The cancel comes from a second operation of the same window, and its 1 matches the first
    // argument of the a_sync call above.
    EXPECT_EQ(run_op(keeper, [] { g_t::cancel_other_a_sync(1, 0); }), "done");
    ASSERT_TRUE(run_until([&] { return *result != "running"; }));
    EXPECT_EQ(*result, "cancelled");
    // It must be the very object from before, not a new process for the same item; only then may
    // `old` be used below.
    ASSERT_EQ(view()->process, old);
    EXPECT_EQ(old->process_id(), old_pid);
    EXPECT_EQ(choices(), choice);
    // op killed the poll timer after the start, so a log that grows now shows that the cancelled
    // restart set it going again.
    const size_t polled = run->codes(old_pid).size();
    EXPECT_TRUE(run_until([&] { return run->codes(old_pid).size() > polled; }, 3000)) << "the poll runs again";
    ::KillTimer(view()->hwnd(), player_view_t::poll_timer);
    close_view();
  }
}

TEST_F(player_view_start, outputs_list_renderers_then_endpoint_pairs_then_profiles_and_carry_over_by_name) {
  player_view_t::outputs_t list;
  player_view_t::build_outputs(nullptr, true, &list);
  ASSERT_FALSE(list.empty());
  // The kind of each entry in order: 0 DirectSound renderer, 1 "Wasapi: ", 2 "Wasapi-E: ", 3 profile.
  std::vector<int> kinds;
  for (const auto& o : list) {
    const std::wstring& n = o->name;
    // "Wasapi-E: " does not begin with "Wasapi: ", so the order of the two tests does not matter.
    // An entry that fits none of the kinds becomes 0 and must then have DirectSound in its name.
    int k = o->kind == player_audio_output_t::ch_div_kind ? 3 : n.rfind(L"Wasapi: ", 0) == 0 ? 1 : n.rfind(L"Wasapi-E: ", 0) == 0 ? 2 : 0;
    if (k == 0) {
      EXPECT_NE(n.find(L"DirectSound"), std::wstring::npos) << std::string(n.begin(), n.end());
    }
    if (k == 2) {
      ASSERT_FALSE(kinds.empty());
      EXPECT_EQ(kinds.back(), 1);
      // The current kind has not been pushed yet, so kinds.size() - 1 is the index of the entry
      // before this one. The prefixes are 10 and 8 characters long; what follows them must be the
      // same endpoint name.
      EXPECT_EQ(n.substr(10), list[kinds.size() - 1]->name.substr(8)) << "each endpoint's pair side by side";
    }
    kinds.push_back(k);
  }
  std::vector<int> sections;  // renderers, endpoints, profiles
  // Both endpoint kinds become one section because they alternate: kinds 0, 1, 2, 1, 2, 3 are not
  // sorted, but sections 0, 1, 1, 1, 1, 2 are.
  for (int k : kinds) sections.push_back(k == 0 ? 0 : k == 3 ? 2 : 1);
  EXPECT_TRUE(std::is_sorted(sections.begin(), sections.end()));
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), 1), kinds.end()) << "the null sink's endpoint";

  // Carried over by name, without regard to case; a new name starts at zero.
  player_view_t::outputs_t previous;
  // The previous list holds just the last output, in capitals and with values other than the
  // defaults, so that the last entry of the new list must match it and the first must not.
  auto kept = std::make_unique<player_audio_output_t>(list.back()->name.c_str());
  for (auto& c : kept->name) c = static_cast<wchar_t>(::towupper(c));
  kept->selected = true;
  kept->volume = -500;
  kept->mute = 1;
  kept->pre_volume = 700;
  previous.push_back(std::move(kept));
  player_view_t::outputs_t next;
  player_view_t::build_outputs(&previous, true, &next);
  struct row_t {
    bool selected;
    int volume, mute, pre_volume;
    bool operator==(const row_t&) const = default;
  };
  EXPECT_EQ((row_t{next.back()->selected, next.back()->volume, static_cast<int>(next.back()->mute), next.back()->pre_volume}),
            (row_t{true, -500, 1, 700}));
  EXPECT_EQ((row_t{next.front()->selected, next.front()->volume, static_cast<int>(next.front()->mute), next.front()->pre_volume}),
            (row_t{false, 0, 0, 0}));
  // With false as the second argument the 700 of the previous list is not taken over, as it was
  // with true above.
  player_view_t::outputs_t prepared;
  player_view_t::build_outputs(&previous, false, &prepared);
  EXPECT_EQ(prepared.back()->pre_volume, 1000) << "a prepared item's list keeps the record's pre-volume";
}

// Run by its own ctest entry, whose environment sends the sound client to no server at all (the
// environment a Windows program gives its children does not reach their sound client).
TEST(player_view_outputs, without_a_sound_server_only_renderers_and_profiles_are_listed) {
  wchar_t flag[8] = {};
  // The call returns 0 for a variable that is unset or empty, and the test is then skipped; any
  // other value runs it.
  if (!::GetEnvironmentVariableW(L"VELKIN_NO_SOUND_SERVER", flag, 8)) GTEST_SKIP() << "run by its own ctest entry";
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // There is no main window in this test, so it sets up COM on its own thread before the list is
  // built.
  player_view_t::outputs_t list;
  player_view_t::build_outputs(nullptr, true, &list);
  for (const auto& o : list) EXPECT_FALSE(o->name.starts_with(L"Wasapi")) << testing::PrintToString(o->name);
  ::CoUninitialize();
}

}  // namespace
