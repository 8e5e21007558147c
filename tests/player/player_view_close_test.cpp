// Closing a main window whose player plays while another window stays open, with the playback process
// stuck in its end (the stand-in sleeps in command 14): the other windows keep answering, the process
// ends afterwards on another thread, and the keep-awake request ends with the last window that plays,
// on the UI thread that made it. Test (UI) thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/main_window/main_window.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "player/view/keep_awake.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"

namespace {

using g_t::keep_awake_t;
using g_t::main_window_t;
using g_t::player_view_t;

constexpr EXECUTION_STATE awake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED;

// What the player asked of the system, and on which thread.
struct state_call_t {
  DWORD thread;
  EXECUTION_STATE flags;
};
std::mutex g_calls_lock;
std::vector<state_call_t> g_calls;

EXECUTION_STATE WINAPI record_state(EXECUTION_STATE flags) {
  std::lock_guard<std::mutex> l(g_calls_lock);
  g_calls.push_back({::GetCurrentThreadId(), flags});
  return ES_CONTINUOUS;
}

std::vector<state_call_t> take_calls() {
  std::lock_guard<std::mutex> l(g_calls_lock);
  std::vector<state_call_t> calls;
  calls.swap(g_calls);
  return calls;
}

class player_view_close : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    // A paused item of 60 s, whose process sleeps 20 s in its end instead of ending.
    run = new player_test::stand_in_box_t("pvclose", "2 u32:10\n3 u32:600\n4 u32:1\n14 sleep:20000\n");
    player_view_t::process_t::set_options(run->options(10));
    g_t::test::write_file_bytes(run->box.dir() + L"a.wav", "RIFF");
    g_t::test::write_file_bytes(run->box.dir() + L"b.wav", "RIFF");
  }

  void SetUp() override {
    system_call_ = keep_awake_t::set_state();
    keep_awake_t::set_state() = record_state;
    take_calls();
  }
  void TearDown() override { keep_awake_t::set_state() = system_call_; }

  static player_view_t* view_of(main_window_t* w) { return w->player_window->view.get(); }

  // Plays `name` in `w`; the id of its playback process.
  static DWORD play(main_window_t* w, const wchar_t* name) {
    g_t::path_t p = make(run->box.dir() + name);
    EXPECT_EQ(run_op(w, [w, p] { view_of(w)->play_async(p, 0, false, false, false, -1); }), "done");
    return view_of(w)->process ? view_of(w)->process->process_id() : 0;
  }

  // A window in use that is kept as a spare (and reset) when it closes, not destroyed.
  static main_window_t* window_kept_on_close() {
    main_window_t* w = new_window();
    EXPECT_TRUE(run_until([] { return !g_t::g_spare_build; }));
    EXPECT_LE(count_state(main_window_t::state_spare), 1);
    return w;
  }

  static player_test::stand_in_box_t* run;

 private:
  keep_awake_t::set_state_t system_call_ = nullptr;
};

player_test::stand_in_box_t* player_view_close::run = nullptr;

TEST_F(player_view_close, the_other_windows_answer_while_the_closed_one_s_stuck_process_ends_elsewhere) {
  main_window_t* w = window_kept_on_close();
  const DWORD pid = play(w, L"a.wav");
  ASSERT_NE(pid, 0u);
  g_t::handle_t child = player_test::open_process(pid);
  ASSERT_TRUE(child.valid());

  HWND closing = w->get_handle(), other = keeper->get_handle();
  struct outcome_t {
    bool answered = false;
    DWORD ms = 0;
    bool child_ran_on = false;
    std::atomic<bool> done{false};
  } out;
  // Asks the window that stays once the closing one has gone from the screen, which is where the close
  // turns to the player.
  std::thread asker([&] {
    g_t::test::wait_until(20000, [&] { return !::IsWindowVisible(closing); });
    const DWORD start = ::GetTickCount();
    DWORD_PTR result = 0;
    out.answered = ::SendMessageTimeoutW(other, WM_NULL, 0, 0, SMTO_NORMAL, 2000, &result) != 0;
    out.ms = ::GetTickCount() - start;
    out.child_ran_on = ::WaitForSingleObject(child.get(), 0) == WAIT_TIMEOUT;
    out.done = true;
  });
  ::PostMessageW(closing, WM_CLOSE, 0, 0);
  EXPECT_TRUE(run_until([&] { return out.done.load(); }, 30000));
  asker.join();
  EXPECT_TRUE(out.answered) << "no answer within 2 s";
  EXPECT_TRUE(out.child_ran_on) << "the window waited " << out.ms << " ms for its playback process to end";
  EXPECT_EQ(w->window_state, main_window_t::state_spare);
  EXPECT_EQ(view_of(w)->process, nullptr);
  // Asked to end, it does not: it is killed after its second, off this thread, while the loop runs on.
  EXPECT_TRUE(run_until([&] { return ::WaitForSingleObject(child.get(), 0) == WAIT_OBJECT_0; }, 10000));
  EXPECT_TRUE(run_until([&] { return view_of(w)->pending_preload_releases == 0; }));
  const std::vector<uint32_t> codes = run->codes(pid);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), 14u);

  // The window that played made the request and, closed, ended it, both on this thread.
  const DWORD ui = ::GetCurrentThreadId();
  const std::vector<state_call_t> calls = take_calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front().flags, awake);
  EXPECT_EQ(calls.back().flags, static_cast<EXECUTION_STATE>(ES_CONTINUOUS)) << "the request stays after the close";
  for (const state_call_t& c : calls) EXPECT_EQ(c.thread, ui);
}

TEST_F(player_view_close, the_keep_awake_request_ends_with_the_last_window_that_plays) {
  main_window_t* w = window_kept_on_close();
  const std::vector<EXECUTION_STATE> none, made = {awake}, ended = {ES_CONTINUOUS};
  struct step_t {
    const char* what;
    std::function<void()> act;
    std::vector<EXECUTION_STATE> calls;
  } steps[] = {
      {"the keeper plays", [] { play(keeper, L"a.wav"); }, made},
      {"the other window plays too", [w] { play(w, L"b.wav"); }, made},
      {"the other window stops", [w] { run_op(w, [w] { view_of(w)->stop(false, true); }); }, none},
      {"it plays again", [w] { play(w, L"b.wav"); }, made},
      {"it closes", [w] { close(w); }, none},
      {"the keeper stops, the last that played", [] { run_op(keeper, [] { view_of(keeper)->stop(false, true); }); }, ended},
  };
  for (const step_t& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    std::vector<EXECUTION_STATE> calls;
    for (const state_call_t& c : take_calls()) calls.push_back(c.flags);
    EXPECT_EQ(calls, s.calls);
  }
  EXPECT_TRUE(run_until([w] { return view_of(keeper)->pending_preload_releases == 0 && view_of(w)->pending_preload_releases == 0; },
                        20000));
}

TEST_F(player_view_close, the_program_makes_the_request_through_the_system) {
  TearDown();  // the call the program put there
  keep_awake_t::set_state()(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
  // The system keeps the request of this thread and reports it as the state before the next call.
  const EXECUTION_STATE before = ::SetThreadExecutionState(ES_CONTINUOUS);
  EXPECT_EQ(before & awake, static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
}

}  // namespace
