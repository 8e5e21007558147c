// Thread pool and parallel for: reuse of threads and job records, throwing jobs, waits on many runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <stdexcept>

#include "core/base/handles.h"
#include "core/threads/para.h"
#include "core/threads/thread_pool.h"
#include "tests/core/runtime_error_recorder.h"
#include "tests/support/process.h"

namespace {

using g_t::thread_pool_t;

g_t::handle_t make_event(bool manual) { return g_t::handle_t(::CreateEventW(nullptr, manual, FALSE, nullptr)); }

bool finished(thread_pool_t::thread_t* job, DWORD ms = 5000) {
  return ::WaitForSingleObject(job->finish_event.get(), ms) == WAIT_OBJECT_0;
}

// A job that blocks until the test opens its gate.
struct gate_t {
  g_t::handle_t open = make_event(true);
  static void proc(void* p) { ::WaitForSingleObject(static_cast<gate_t*>(p)->open.get(), 10000); }
  ~gate_t() { ::SetEvent(open.get()); }
};

TEST(thread_pool, jobs_reuse_the_idle_thread_and_the_released_record) {
  thread_pool_t pool(false);
  DWORD first_thread = 0;
  thread_pool_t::thread_t* first_record = nullptr;
  for (int i = 0; i < 5; ++i) {
    DWORD ran_on = 0;
    thread_pool_t::thread_t* job = pool.run([&] { ran_on = ::GetCurrentThreadId(); });
    ASSERT_TRUE(finished(job));
    job->release();
    if (i == 0) first_thread = ran_on, first_record = job;
    EXPECT_EQ(ran_on, first_thread);
    EXPECT_EQ(job, first_record);
  }
  EXPECT_NE(first_thread, ::GetCurrentThreadId());
  EXPECT_EQ(pool.natives.size(), 1u);
  EXPECT_EQ(pool.jobs.size(), 1u);
}

TEST(thread_pool, a_job_starts_at_once_on_a_new_thread_while_every_thread_is_busy) {
  thread_pool_t pool(false);
  gate_t gate;
  thread_pool_t::thread_t* blocked = pool.run(gate_t::proc, &gate);
  thread_pool_t::thread_t* second = pool.run([] {});
  EXPECT_TRUE(finished(second));
  EXPECT_EQ(::WaitForSingleObject(blocked->finish_event.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(pool.natives.size(), 2u);
  ::SetEvent(gate.open.get());
  EXPECT_TRUE(finished(blocked));
  blocked->release();
  second->release();
}

TEST(thread_pool, a_record_released_before_its_job_ends_is_reused_only_after_the_job_ended) {
  thread_pool_t pool(false);
  gate_t gate;
  thread_pool_t::thread_t* early = pool.run(gate_t::proc, &gate);
  early->release();  // the caller lets go while the job still runs

  thread_pool_t::thread_t* meanwhile = pool.run([] {});
  EXPECT_NE(meanwhile, early);
  ASSERT_TRUE(finished(meanwhile));
  meanwhile->release();

  ::SetEvent(gate.open.get());
  ASSERT_TRUE(g_t::test::wait_until(5000, [&] { return early->refs == 1; }));  // the list still holds it
  thread_pool_t::thread_t* later = pool.run([] {});
  EXPECT_EQ(later, early);
  EXPECT_TRUE(finished(later));
  later->release();
}

TEST(thread_pool, a_throwing_job_is_reported_and_its_thread_goes_on_serving) {
  g_t::test::runtime_error_recorder_t errors;
  thread_pool_t pool(false);
  struct {
    const char* label;
    std::function<void()> fn;
    const char* shown;  // null: any non-empty text
  } cases[] = {
      {"standard exception", [] { throw std::runtime_error("disk gone"); }, "disk gone"},
      {"empty function", std::function<void()>(), nullptr},
      {"other exception", [] { throw 42; }, "unknown exception"},
  };
  size_t reported = 0;
  for (auto& c : cases) {
    thread_pool_t::thread_t* job = pool.run(c.fn);
    ASSERT_TRUE(finished(job)) << c.label;  // waiters are not left hanging
    job->release();
    auto shown = errors.shown();
    ASSERT_EQ(shown.size(), ++reported) << c.label;
    if (c.shown)
      EXPECT_EQ(shown.back(), c.shown) << c.label;
    else
      EXPECT_FALSE(shown.back().empty()) << c.label;

    bool ran = false;
    thread_pool_t::thread_t* next = pool.run([&] { ran = true; });
    ASSERT_TRUE(finished(next)) << c.label;
    next->release();
    EXPECT_TRUE(ran) << c.label;
  }
  EXPECT_EQ(pool.natives.size(), 1u);
}

TEST(thread_pool, destroying_the_pool_lets_the_job_in_hand_finish) {
  std::atomic<bool> done{false};
  {
    thread_pool_t pool(false);
    pool.run([&] {
      ::Sleep(100);
      done = true;
    })->release();
  }
  EXPECT_TRUE(done);
}

TEST(thread_pool, waiting_for_all_of_more_than_64_events_waits_for_the_last) {
  std::vector<g_t::handle_t> events;
  std::vector<HANDLE> handles;
  for (int i = 0; i < 150; ++i) {
    events.push_back(make_event(true));
    handles.push_back(events.back().get());
  }
  std::atomic<int> set{0};
  thread_pool_t::thread_t* setter = thread_pool_t::inst().run([&] {
    for (int i = 149; i >= 0; --i) {
      if (i == 0) ::Sleep(50);
      ++set;
      ::SetEvent(handles[i]);
    }
  });
  g_t::wait_all(handles.data(), handles.size());
  EXPECT_EQ(set, 150);
  EXPECT_TRUE(finished(setter));
  setter->release();
}

TEST(para, more_than_64_runs_all_run_at_once_and_are_all_waited_for) {
  const int n = 100;
  std::atomic<int> started{0}, ended{0};
  std::atomic<bool> all_met{true};
  g_t::para_t::inst().run(
      [&] {
        ++started;
        // Every run waits until all have started: only runs that truly run at once get past this.
        if (!g_t::test::wait_until(20000, [&] { return started == n; })) all_met = false;
        ::Sleep(10);
        ++ended;
      },
      n);
  EXPECT_EQ(ended, n);
  EXPECT_TRUE(all_met);
}

TEST(para, one_run_stays_on_the_calling_thread_and_makes_no_pool_job) {
  size_t records = thread_pool_t::inst().jobs.size();
  int runs = 0;
  DWORD ran_on = 0;
  g_t::para_t::inst().run(
      [&] {
        ++runs;
        ran_on = ::GetCurrentThreadId();
      },
      1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ran_on, ::GetCurrentThreadId());
  EXPECT_EQ(thread_pool_t::inst().jobs.size(), records);
}

TEST(para, pool_runs_are_waited_for_when_the_callers_run_throws) {
  const DWORD caller = ::GetCurrentThreadId();
  std::atomic<int> pool_runs_ended{0};
  auto body = [&] {
    if (::GetCurrentThreadId() == caller) throw std::runtime_error("caller's run failed");
    ::Sleep(50);
    ++pool_runs_ended;
  };
  EXPECT_THROW(g_t::para_t::inst().run(body, 4), std::runtime_error);
  EXPECT_EQ(pool_runs_ended, 3);
}

TEST(para, default_count_is_the_processor_count_within_1_to_16) {
  SYSTEM_INFO info;
  ::GetNativeSystemInfo(&info);
  int expected = std::min<int>(std::max<int>(info.dwNumberOfProcessors, 1), 16);
  EXPECT_EQ(g_t::para_t::inst().count, expected);
  std::atomic<int> runs{0};
  g_t::para_t::inst().run([&] { ++runs; });
  EXPECT_EQ(runs, expected);
}

}  // namespace
