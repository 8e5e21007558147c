// Work sequences and worker threads: stale work, stopping busy or never-started threads, escaped exceptions.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "core/base/handles.h"
#include "core/base/thread_record.h"
#include "core/threads/work_mgr.h"
#include "core/threads/worker_thread.h"
#include "tests/core/runtime_error_recorder.h"
#include "tests/support/process.h"

namespace {

using g_t::work_mgr_t;

g_t::handle_t make_event() { return g_t::handle_t(::CreateEventW(nullptr, FALSE, FALSE, nullptr)); }

// A loader as the views write them: sleeps on its event, does one piece of work per wake-up and
// delivers the result only when the work is still wanted.
struct loader_t : g_t::worker_thread_t {
  std::function<void(loader_t&)> piece = [](loader_t&) {};
  g_t::handle_t piece_done = make_event();
  std::atomic<int> delivered{0}, dropped{0};
  std::atomic<int> seen_work_id{-1}, seen_work_seq{-1};
  std::atomic<bool> saw_aborted{true}, saw_self{false};
  std::atomic<bool>* destroyed = nullptr;

  loader_t(int work_id, bool start = true) : worker_thread_t(work_id) {
    if (start) ::ResumeThread(handle.get());
  }
  ~loader_t() override {
    wait();
    if (destroyed) *destroyed = true;
  }

  void main() override {
    while (running) {
      busy = false;
      ::WaitForSingleObject(event_.get(), INFINITE);
      if (!running) break;
      if (suspended) continue;
      busy = true;
      set_seq();
      seen_work_id = g_work_id;
      seen_work_seq = g_work_seq;
      saw_aborted = aborted.load();
      saw_self = g_worker == this;
      piece(*this);
      if (work_mgr_t::inst().is_stale())
        ++dropped;
      else
        ++delivered;
      ::SetEvent(piece_done.get());
    }
  }

  // What an owner does when it has new work for the thread.
  void wake() {
    update_seq();
    suspended = false;
    ::SetEvent(event_.get());
  }
  bool piece_finished() { return ::WaitForSingleObject(piece_done.get(), 5000) == WAIT_OBJECT_0; }
};

bool ended(const g_t::worker_thread_t& w, DWORD ms = 0) {
  return ::WaitForSingleObject(w.handle.get(), ms) == WAIT_OBJECT_0;
}

TEST(work_mgr, ids_count_up_from_1_and_sequences_only_grow) {
  work_mgr_t mgr;
  EXPECT_EQ(mgr.make_work_id(), 1);
  int id = mgr.make_work_id();
  EXPECT_EQ(id, 2);
  EXPECT_EQ(mgr.get_seq(id), 0);
  for (int i = 0; i < 3; ++i) mgr.inc_seq(id);
  EXPECT_EQ(mgr.get_seq(id), 3);
  EXPECT_EQ(mgr.get_seq(1), 0);
}

TEST(work_mgr, id_0_and_ids_never_made_have_sequence_0_and_cannot_be_raised) {
  work_mgr_t mgr;
  mgr.make_work_id();
  for (int id : {0, -1, 2, 1000}) {
    mgr.inc_seq(id);
    EXPECT_EQ(mgr.get_seq(id), 0) << id;
  }
  EXPECT_EQ(mgr.seqs.size(), 2u);
}

TEST(worker_thread, stale_work_is_recognised_by_its_sequence_number) {
  struct {
    const char* label;
    bool no_work_id;
    int raised_before_construction;
    int raised_before_wake;
    bool update_seq_on_wake;
    int raised_during_work;
    int expected_seq;
    bool stale;
  } cases[] = {
      {"fresh id", false, 0, 0, false, 0, 0, false},
      {"starts with the raised sequence", false, 2, 0, false, 0, 2, false},
      {"raised again after construction", false, 2, 1, false, 0, 2, true},
      {"update_seq catches up", false, 2, 1, true, 0, 3, false},
      {"raised while working", false, 0, 0, true, 1, 0, true},
      {"work id 0 is never stale", true, 3, 3, false, 3, 0, false},
  };
  auto& mgr = work_mgr_t::inst();
  for (auto& c : cases) {
    int id = c.no_work_id ? 0 : mgr.make_work_id();
    for (int i = 0; i < c.raised_before_construction; ++i) mgr.inc_seq(id);
    loader_t loader(id);
    for (int i = 0; i < c.raised_before_wake; ++i) mgr.inc_seq(id);
    loader.piece = [&](loader_t&) {
      for (int i = 0; i < c.raised_during_work; ++i) mgr.inc_seq(id);
    };
    if (c.update_seq_on_wake) loader.update_seq();
    loader.suspended = false;
    ::SetEvent(loader.event_.get());
    ASSERT_TRUE(loader.piece_finished()) << c.label;
    EXPECT_EQ(loader.seen_work_id, id) << c.label;
    EXPECT_EQ(loader.seen_work_seq, c.expected_seq) << c.label;
    EXPECT_EQ(loader.dropped, c.stale ? 1 : 0) << c.label;
    EXPECT_EQ(loader.delivered, c.stale ? 0 : 1) << c.label;
  }
}

TEST(worker_thread, each_piece_of_work_clears_aborted_and_runs_as_the_threads_worker) {
  loader_t loader(work_mgr_t::inst().make_work_id());
  loader.aborted = true;  // left over from a refused request of the previous piece
  loader.wake();
  ASSERT_TRUE(loader.piece_finished());
  EXPECT_FALSE(loader.saw_aborted);
  EXPECT_FALSE(loader.aborted);
  EXPECT_TRUE(loader.saw_self);
}

TEST(worker_thread, a_thread_stopped_while_busy_ends_cleanly) {
  g_t::handle_t started = make_event();
  std::atomic<int> steps{0};
  auto* loader = new loader_t(work_mgr_t::inst().make_work_id());
  loader->piece = [&](loader_t& self) {
    ::SetEvent(started.get());
    while (self.running && steps < 100000) {  // a long piece that looks at `running` between items
      ++steps;
      ::Sleep(1);
    }
  };
  loader->wake();
  ASSERT_EQ(::WaitForSingleObject(started.get(), 5000), WAIT_OBJECT_0);
  EXPECT_TRUE(loader->busy);
  loader->wait();
  EXPECT_TRUE(ended(*loader));
  EXPECT_LT(steps, 100000);
  EXPECT_EQ(loader->delivered + loader->dropped, 1);
  loader->wait();  // the destructor's own wait returns at once
  delete loader;
}

TEST(worker_thread, a_thread_never_resumed_is_still_ended_by_wait) {
  loader_t loader(work_mgr_t::inst().make_work_id(), false);
  loader.wait();
  EXPECT_TRUE(ended(loader));
  EXPECT_EQ(loader.delivered + loader.dropped, 0);
}

TEST(worker_thread, released_threads_are_stopped_and_freed_on_the_pool) {
  std::atomic<bool> destroyed{false};
  auto* loader = new loader_t(work_mgr_t::inst().make_work_id());
  loader->destroyed = &destroyed;
  loader->wake();
  ASSERT_TRUE(loader->piece_finished());
  loader->release();
  EXPECT_TRUE(g_t::test::wait_until(5000, [&] { return destroyed.load(); }));
}

TEST(worker_thread, an_exception_escaping_the_body_is_shown_and_the_object_stays_valid) {
  g_t::test::runtime_error_recorder_t errors;
  loader_t loader(work_mgr_t::inst().make_work_id());
  loader.piece = [](loader_t&) { throw std::runtime_error("thumbnail failed"); };
  loader.wake();
  EXPECT_TRUE(ended(loader, 5000));
  ASSERT_EQ(errors.shown().size(), 1u);
  EXPECT_EQ(errors.shown()[0], "thumbnail failed");
  loader.wait();
}

}  // namespace
