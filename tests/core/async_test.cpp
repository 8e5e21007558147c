// Async operations: a scripted scenario checked as one event log, thread state on every fiber,
// admission, cancellation rules, progress links and exception state across fibers.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/base/trace.h"
#include "core/async/wid_scope.h"
#include "tests/core/async_support.h"

namespace {

using g_t::a_sync;
using g_t::a_wait;
using g_t::barrier;
using g_t::wid_scope_t;
using g_t::test::gate_t;

// Starts operations from the UI thread and compares the events they log with an exact list. An
// operation runs inside its own start until a_wait passes a blocking call to another thread;
// control then returns to the starter, and the operation goes on only when the UI thread handles
// messages, in run_until or in a start that waits for admission. Gates hold the blocking calls, so
// each test decides the order in which operations resume.
class async_test : public g_t::test::async_test_t {};

TEST_F(async_test, a_scripted_scenario_gives_the_expected_event_log) {
  gate_t a, b, b2, c, q1;
  const DWORD ui_thread = ::GetCurrentThreadId();

  // Operations for windows 0 and 1 interleave.
  {
    wid_scope_t w(0);
    a_sync(1, false) << [&] {
      log("A starts");
      a_wait(a.wait());
      log("A resumed");
    };
  }
  {
    wid_scope_t w(1);
    // Same kind as A, so it is admitted beside A, and for another window, so its blocking call
    // leaves A alone.
    a_sync(1, false) << [&] {
      log("B starts");
      a_wait(b.wait());
      log("B resumed");
      a_wait(b2.wait());
      log("B resumed again");
    };
  }
  // Both starts have returned although neither operation has ended; this entry's place in the log
  // proves it.
  log("ui: A and B suspended");
  b.open();
  ASSERT_TRUE(run_until([&] { return logged("B resumed"); }));

  // A third operation for window 0 cancels A when it starts its blocking call; B goes on.
  {
    wid_scope_t w(0);
    a_sync(1, false) << [&] {
      log("C starts");
      a_wait(c.wait());
      log("C resumed");
    };
  }
  // A is already cancelled, but its blocking call still sits on the gate. The operation ends, with
  // the notice, only after that call returns, so the gate has to be opened first.
  a.open();
  ASSERT_TRUE(run_until([&] { return events.back().rfind("notice", 0) == 0; }));
  b2.open();
  ASSERT_TRUE(run_until([&] { return logged("B resumed again"); }));

  // An exclusive operation waits until C has ended.
  post_action([&] {
    // The start of E does not return before E has run, so the gate of C can only be opened from a
    // message handled during that wait. Opening it beforehand would not show that E waits.
    log("ui: gate of C opened while E waits");
    c.open();
  });
  a_sync(g_t::exclusive_kind, false) << [&] { log("E runs"); };
  log("ui: E returned");

  // A nested operation runs first; the outer one's barrier waits for it.
  a_sync(1, false) << [&] {
    log("O starts");
    a_sync(1, false) << [&] {
      log("I starts");
      a_wait([] {});
      log("I resumed");
    };
    log("O goes on");
    barrier();
    log("O passed its barrier");
  };
  log("ui: O waits");
  ASSERT_TRUE(run_until([&] { return logged("O passed its barrier"); }));

  // A synchronous operation runs inline, blocking calls and barrier included.
  a_sync(1, true) << [&] {
    log("S starts");
    a_wait([&] { log(::GetCurrentThreadId() == ui_thread ? "S call on the UI thread" : "S call elsewhere"); });
    barrier();
    log("S ends");
  };
  log("ui: S returned");

  // A failure of a blocking call reaches the operation; one that escapes it shows the notice.
  a_sync(1, false) << [&] {
    try {
      a_wait([] { g_t::failed_a_wait(); });
    } catch (const g_t::failed_t&) {
      log("F caught failed_t");
    }
    // This failure is not caught in the body, so the operation ends here. No wid_scope_t surrounds
    // it, which is why its notice carries index 16 and not a single window's.
    a_wait([] { throw g_t::failed_t(); });
    log("F not reached");
  };
  ASSERT_TRUE(run_until([&] { return events.back().rfind("notice", 0) == 0; }));

  // A barrier releases all waiters of a chain once, head first.
  a_sync(1, false) << [&] {
    a_sync(1, false) << [&] {
      // Q1 gets to its barrier only after q1 opens. Until then Q2 and P are held at theirs, so no
      // release may be logged before the "wait" entry below.
      a_wait(q1.wait());
      barrier();
      log("Q1 released");
    };
    a_sync(1, false) << [&] {
      barrier();
      log("Q2 released");
    };
    barrier();
    log("P released");
  };
  log("ui: P, Q1 and Q2 wait");
  q1.open();
  ASSERT_TRUE(run_until([&] { return logged("P released"); }));
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  // Late scheduler messages find nothing more to release.
  ::PostMessageW(g_t::app_window_t::inst()->handle(), g_t::resume_chains_message, 0, 0);
  // Handles the message just posted. A second release would add an entry behind "P released" and
  // break the comparison below.
  g_t::message_loop_peek();

  // "A resumed" and "F not reached" are missing on purpose: a cancelled or failed a_wait does not
  // return into the operation's body.
  const std::vector<std::string> expected = {
      "A starts",
      "B starts",
      "ui: A and B suspended",
      "B resumed",
      "C starts",
      "notice 前の操作をキャンセルしました w0",
      "B resumed again",
      "ui: gate of C opened while E waits",
      "C resumed",
      "E runs",
      "ui: E returned",
      "O starts",
      "I starts",
      "O goes on",
      "ui: O waits",
      "I resumed",
      "O passed its barrier",
      "S starts",
      "S call on the UI thread",
      "S ends",
      "ui: S returned",
      "F caught failed_t",
      "notice 失敗しました w16",
      "ui: P, Q1 and Q2 wait",
      "Q1 released",
      "Q2 released",
      "P released",
  };
  EXPECT_EQ(events, expected);
}

// Checks, at every point an operation regains control, that it sees its own window and trace.
TEST_F(async_test, window_index_and_trace_stack_are_right_on_every_fiber_after_every_switch) {
  g_t::trace_scope_t ui_frame("ui test frame");
  const std::string ui_trace = g_t::trace_dump();
  const int ui_wid = g_wid;
  gate_t gates[3];
  int checks = 0;
  auto check_ui = [&](const char* where) {
    EXPECT_EQ(g_wid, ui_wid) << where;
    EXPECT_EQ(g_t::trace_dump(), ui_trace) << where;
    // The UI thread is outside every operation here, so a fiber left set after a switch would show
    // up.
    EXPECT_EQ(g_fiber, nullptr) << where;
  };
  auto operation = [&](int wid, const char* frame, gate_t& gate) {
    // The index and the frame name are copied because the returned function runs after this call
    // has ended. The gate is a reference to an element of gates, which lives as long as the test.
    return [&, wid, frame] {
      wid_scope_t w(wid);
      g_t::trace_scope_t own(frame);
      const std::string mine = g_t::trace_dump();
      g_t::fiber_t* me = g_fiber;
      EXPECT_NE(mine.find("ui test frame"), std::string::npos);  // the starter's trace lies below
      for (int round = 0; round < 3; ++round) {
        // Only round 1 is held by the gate; rounds 0 and 2 have empty calls. An operation
        // therefore adds one check before its gate opens and three after it: two rounds and the
        // nested operation.
        a_wait(round == 1 ? gate.wait() : std::function<void()>([] {}));
        EXPECT_EQ(g_wid, wid) << frame << round;
        EXPECT_EQ(g_t::trace_dump(), mine) << frame << round;
        EXPECT_EQ(g_fiber, me) << frame << round;
        ++checks;
      }
      // A nested operation starts with the trace of the point that started it.
      a_sync(1, false) << [&, wid, frame] {
        std::string inner = g_t::trace_dump();
        EXPECT_NE(inner.find(frame), std::string::npos);
        EXPECT_EQ(g_wid, wid);
        a_wait([] {});
        EXPECT_EQ(g_t::trace_dump(), inner);
        EXPECT_EQ(g_wid, wid);
        ++checks;
      };
      // Reached while the nested operation is still suspended in its blocking call, so the switch
      // back has to bring back this fiber's own trace and window.
      EXPECT_EQ(g_t::trace_dump(), mine);
      EXPECT_EQ(g_wid, wid);
    };
  };
  // Each works for its own window only, so none cancels another.
  auto start = [&](int wid, const char* frame, gate_t& gate) {
    {
      wid_scope_t w(wid);
      a_sync(1, false) << operation(wid, frame, gate);
    }
    check_ui(frame);
  };
  start(2, "frame of window 2", gates[0]);
  start(5, "frame of window 5", gates[1]);
  start(9, "frame of window 9", gates[2]);
  for (int i : {2, 0, 1}) {
    gates[i].open();
    // The limits are 4, 8 and 12 for gates 2, 0 and 1. They are lower bounds, since the first
    // rounds of the operations still held count too: after gates[2] opens, checks can reach 4 + 1
    // + 1 = 6.
    ASSERT_TRUE(run_until([&] { return checks >= 4 * (i == 2 ? 1 : i == 0 ? 2 : 3); })) << checks;
    check_ui("between resumptions");
  }
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  EXPECT_EQ(checks, 12);
  check_ui("at the end");
}

TEST_F(async_test, fibers_are_reused_and_an_operation_without_blocking_call_ends_inside_the_start) {
  a_sync(1, false) << [] {};  // make sure at least one fiber exists
  size_t fibers = g_t::fiber_count();
  bool ran = false;
  a_sync(1, false) << [&] { ran = true; };
  EXPECT_TRUE(ran);
  EXPECT_FALSE(any_in_use());
  // The outer operation is still active while the inner one runs, so two fibers are needed at
  // once. The count may grow to 2 if there was only one, but not beyond what already existed
  // otherwise.
  a_sync(1, false) << [&] { a_sync(1, false) << [] {}; };
  EXPECT_LE(g_t::fiber_count(), std::max<size_t>(fibers, 2));
}

TEST_F(async_test, operations_of_another_kind_wait_for_admission) {
  gate_t gate;
  a_sync(1, false) << [&] {
    a_wait(gate.wait());
    log("kind 1 ends");
  };
  post_action([&] { gate.open(); });
  // This start handles messages until kind 1 has ended, which lets the posted action open the
  // gate. Both entries are there when it returns, so no run_until is needed.
  a_sync(0x20, false) << [&] { log("kind 0x20 runs"); };
  EXPECT_EQ(events, (std::vector<std::string>{"kind 1 ends", "kind 0x20 runs"}));
}

TEST_F(async_test, an_exclusive_operation_started_inside_an_exclusive_one_runs_ahead_of_it) {
  a_sync(g_t::exclusive_kind, false) << [&] {
    // The start does not wait for the enclosing exclusive operation to end; "inner" is logged
    // before the outer body goes on.
    a_sync(g_t::exclusive_kind, false) << [&] { log("inner"); };
    log("outer");
  };
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(async_test, a_quit_while_waiting_for_admission_drops_the_operation_and_ends_the_main_loop) {
  gate_t gate;
  a_sync(1, false) << [&] {
    a_wait(gate.wait());
    log("kind 1 ends");
  };
  ::PostQuitMessage(6);
  // The gate is still closed, so the operation cannot be admitted before the wait meets the quit
  // message. The start then returns without running the body.
  a_sync(g_t::exclusive_kind, false) << [&] { log("exclusive ran"); };
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(g_t::message_loop(), 6u);  // the quit was passed on
  gate.open();
  ASSERT_TRUE(run_until([&] { return logged("kind 1 ends"); }));
  EXPECT_FALSE(logged("exclusive ran"));
}

// Operations held in blocking calls: kind, window, priority; one row of the table per call of
// cancel_other_a_sync from the UI thread.
TEST_F(async_test, cancelling_others_follows_kind_window_and_priority) {
  struct op_t { uint32_t kind; int wid; int priority; };
  const op_t ops[] = {{0x20, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 3, 1}};
  struct case_t { const char* label; uint32_t mask; int wid; int priority; bool result; std::vector<bool> cancelled; };
  // Index 16 stands for all windows. With mask 0x21 and priority 0, the operation of priority 1 in
  // window 3 makes the call return false and nothing is cancelled; with priority 1 it no longer
  // outranks the caller and all four are cancelled. With bit 31 set, that operation is merely
  // passed over and the other two of kind 1 are cancelled.
  const case_t cases[] = {
      {"kind 1, window 0", 1, 0, 0, true, {false, true, false, false}},
      {"kinds 1 and 0x20, all windows: refused", 0x21, 16, 0, false, {false, false, false, false}},
      {"kinds 1 and 0x20, all windows, equal priority", 0x21, 16, 1, true, {true, true, true, true}},
      {"kind 0x20, window 1", 0x20, 1, 0, true, {false, false, false, false}},
      {"bit 31 skips the refusal, a higher priority stays", 0x80000001u, 3, 0, true, {false, false, false, false}},
      {"bit 31, all windows", 0x80000001u, 16, 0, true, {false, true, true, false}},
  };
  for (const case_t& c : cases) {
    gate_t gate;
    std::vector<g_t::fiber_t*> fibers;
    for (const op_t& o : ops) {
      wid_scope_t w(o.wid);
      a_sync start(o.kind, false);
      // The priority has to be set before << starts the body, so the a_sync object needs a name
      // here.
      start.priority = o.priority;
      start << [&] {
        // Runs before << returns, so fibers.back() below is the fiber of the operation just
        // started.
        fibers.push_back(g_fiber);
        a_wait(gate.wait());
      };
      // Kinds are admitted one at a time: hold the first without letting it bar the others.
      if (o.kind != 1) fibers.back()->admitted = false;
    }
    ASSERT_EQ(fibers.size(), 4u);
    std::vector<bool> cancelled;
    {
      wid_scope_t w(c.wid);
      EXPECT_EQ(g_t::cancel_other_a_sync(c.mask, c.priority), c.result) << c.label;
    }
    // Read while the gate is closed: each fiber is still held by its operation and cannot have
    // been reused.
    for (g_t::fiber_t* f : fibers) cancelled.push_back(f->cancel);
    EXPECT_EQ(cancelled, c.cancelled) << c.label;
    gate.open();
    ASSERT_TRUE(run_until([] { return !any_in_use(); })) << c.label;
  }
}

TEST_F(async_test, blocking_calls_attach_to_their_windows_progress_and_ends_and_cancels_detach) {
  g_t::set_progress_link([this](int wid, g_t::fiber_t*, bool attach) {
    log((attach ? "attach " : "detach ") + std::to_string(wid));
  });
  gate_t first, second;
  {
    wid_scope_t w(2);
    a_sync(1, false) << [&] { a_wait(first.wait()); };
  }
  log("ui: first waits");
  {
    wid_scope_t w(2);
    a_sync(1, false) << [&] {
      // Outside this scope the operation works for window 2, so the third operation cancels it as
      // well, and its end detaches both window 2 and window 4.
      wid_scope_t w4(4);
      a_wait(second.wait());  // for window 4 only: cancels nothing
    };
  }
  log("ui: second waits");
  {
    wid_scope_t w(2);
    a_sync(1, false) << [&] {
      a_wait([] {});  // cancels both: each is detached from windows 0 up to its highest window
      log("third ends");
    };
  }
  ASSERT_TRUE(run_until([&] { return logged("third ends"); }));
  ASSERT_TRUE(run_until([&] { return events.back() == "detach 2"; }));
  first.open();
  // The third operation's end brings the log to 15 entries; the first one's notice and "detach 2"
  // make 17. Waiting for them before opening the second gate fixes the order of the two endings.
  ASSERT_TRUE(run_until([&] { return events.size() == 17; }));
  second.open();
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  EXPECT_EQ(events, (std::vector<std::string>{
                        "attach 2", "ui: first waits",
                        "attach 4", "ui: second waits",
                        "attach 2", "detach 0", "detach 1", "detach 2",
                        "detach 0", "detach 1", "detach 2", "detach 3", "detach 4",
                        "third ends", "detach 2",
                        "notice 前の操作をキャンセルしました w2", "detach 2",
                        "notice 前の操作をキャンセルしました w2", "detach 2", "detach 4",
                    }));
}

TEST_F(async_test, an_operation_that_resets_its_barrier_no_longer_holds_up_the_chain) {
  gate_t gate;
  a_sync(1, false) << [&] {
    a_sync(1, false) << [&] {
      // Without this the outer barrier would wait for the gate, which is opened only after the
      // outer start has returned, and "inner resumed" would come first.
      g_t::reset_barrier();
      a_wait(gate.wait());
      log("inner resumed");
    };
    barrier();
    log("outer passed its barrier");
  };
  gate.open();
  ASSERT_TRUE(run_until([&] { return logged("inner resumed"); }));
  EXPECT_EQ(events, (std::vector<std::string>{"outer passed its barrier", "inner resumed"}));
}

TEST_F(async_test, a_blocking_call_can_give_up_once_its_operation_is_cancelled) {
  {
    wid_scope_t w(0);
    a_sync(1, false) << [&] {
      EXPECT_EQ(g_t::fibers_running_count(), 1);
      // Polls on the thread of the blocking call. The second operation's a_wait for the same
      // window cancels this one, which ends the loop long before its 20 s limit.
      a_wait([] {
        DWORD start = ::GetTickCount();
        while (!g_t::is_cancel_a_wait() && ::GetTickCount() - start < 20000) ::Sleep(5);
      });
      log("first resumed");
    };
    // Counts fibers that are executing, not those in use: the first operation is suspended in its
    // blocking call at this point.
    EXPECT_EQ(g_t::fibers_running_count(), 0);
    a_sync(1, false) << [&] {
      a_wait([] {});
      log("second resumed");
    };
  }
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  EXPECT_FALSE(logged("first resumed"));
  EXPECT_TRUE(logged("notice 前の操作をキャンセルしました w0"));
  EXPECT_TRUE(logged("second resumed"));
}

TEST_F(async_test, a_blocking_call_refused_by_a_higher_priority_operation_ends_its_own_operation) {
  g_t::set_progress_link([this](int wid, g_t::fiber_t*, bool attach) {
    log((attach ? "attach " : "detach ") + std::to_string(wid));
  });
  gate_t gate;
  wid_scope_t w(1);
  a_sync urgent(1, false);
  urgent.priority = 1;
  urgent << [&] { a_wait(gate.wait()); };
  // Its a_wait is attached to the window first and then refused, because the operation of priority
  // 1 holds the same kind and window. That gives the second "attach 1" and the "detach 1" before
  // the notice, all while the gate is closed.
  a_sync(1, false) << [&] {
    a_wait([] {});
    log("not reached");
  };
  gate.open();
  ASSERT_TRUE(run_until([] { return !any_in_use(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"attach 1", "attach 1", "detach 1",
                                              "notice 前の操作をキャンセルしました w1", "detach 1", "detach 1"}));
}

// Each fiber keeps its own exception-handling state: operations that suspend inside catch blocks
// and resume in crossed order still rethrow their own exceptions.
TEST_F(async_test, operations_suspended_in_catch_blocks_keep_their_own_exceptions) {
  gate_t gates[2];
  for (int i = 0; i < 2; ++i) {
    wid_scope_t w(i);
    // The index is copied because the body is still in use after the loop turn that started it.
    a_sync(1, false) << [&, i] {
      std::string name = i == 0 ? "first" : "second";
      try {
        throw std::runtime_error(name);
      } catch (...) {
        a_wait(gates[i].wait());
        try {
          // A bare throw takes the current exception. The first operation resumes while the second
          // is still inside its catch block, so with one state shared by both it could pick up
          // "second".
          throw;
        } catch (const std::runtime_error& e) {
          log(name + " rethrew " + e.what());
        }
      }
    };
  }
  gates[0].open();
  ASSERT_TRUE(run_until([&] { return events.size() == 1; }));
  gates[1].open();
  ASSERT_TRUE(run_until([&] { return events.size() == 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"first rethrew first", "second rethrew second"}));
  EXPECT_EQ(std::uncaught_exceptions(), 0);
}

}  // namespace
