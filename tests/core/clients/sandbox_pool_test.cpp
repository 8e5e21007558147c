// The plug-in host pool with stand-in hosts: which host a thread gets, the reaper, a window's own
// host, held hosts, stale work, the terminate operations, the retries of the requests, and how a
// starting host meets its pipe.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mmsystem.h>
#include <thread>

#include "core/base/cs.h"
#include "core/threads/work_mgr.h"
#include "core/threads/worker_thread.h"
#include "tests/core/clients/sandbox_client_support.h"
#include "tests/support/process.h"

namespace {

using g_t::test::g_pool_timeout_s;
using g_t::test::held_host_t;
using g_t::test::host_kind_t;
using g_t::test::pool_run_t;
using g_t::test::process_ended;
using g_t::test::wait_until;
using process_t = g_t::sandbox_t::process_t;

g_t::handle_t make_event() { return g_t::handle_t(::CreateEventW(nullptr, TRUE, FALSE, nullptr)); }

struct window_scope_t {
  explicit window_scope_t(int wid) : saved(g_wid) { g_wid = wid; }
  ~window_scope_t() { g_wid = saved; }
  int saved;
};

size_t pooled(g_t::sandbox_t& pool) {
  g_t::lock_t l(pool.lock);
  return pool.processes.size();
}

// A thread that takes a host, says so and keeps it until it is let go.
struct holder_t {
  g_t::handle_t taken = make_event(), go = make_event();
  std::atomic<process_t*> host{nullptr};
  std::thread thread;
  holder_t(g_t::sandbox_t& pool, bool own, int wid) {
    thread = std::thread([this, &pool, own, wid] {
      g_wid = wid;
      process_t* h = pool.get_process(own);
      host = h;
      ::SetEvent(taken.get());
      ::WaitForSingleObject(go.get(), INFINITE);
      if (h) pool.release_process(h);
    });
  }
  bool wait_taken(DWORD ms = 30000) { return ::WaitForSingleObject(taken.get(), ms) == WAIT_OBJECT_0; }
  void release() {
    ::SetEvent(go.get());
    if (thread.joinable()) thread.join();
  }
  ~holder_t() { release(); }
};

TEST(sandbox_pool, two_threads_at_once_get_two_hosts_and_a_third_starts_a_third) {
  pool_run_t run("sp_three", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  holder_t a(pool, false, 16), b(pool, false, 16);
  ASSERT_TRUE(a.wait_taken() && b.wait_taken());
  ASSERT_TRUE(a.host && b.host);
  EXPECT_NE(a.host.load(), b.host.load());
  holder_t c(pool, false, 16);
  ASSERT_TRUE(c.wait_taken());
  ASSERT_TRUE(c.host);
  EXPECT_NE(c.host.load(), a.host.load());
  EXPECT_NE(c.host.load(), b.host.load());
  EXPECT_EQ(pooled(pool), 3u);
  EXPECT_EQ(run.hosts_with("start 0").size(), 3u);
  a.release();
  b.release();
  c.release();
  // An idle host serves the next request: nothing new starts.
  held_host_t again(pool, false);
  EXPECT_EQ(again.host, pool.processes.front());
  EXPECT_EQ(run.hosts_with("start 0").size(), 3u);
}

TEST(sandbox_pool, the_reaper_ends_old_idle_hosts_up_to_its_limit_and_never_the_first) {
  struct case_t {
    const char* what;
    std::vector<int> busy;          // indices of hosts still held
    std::vector<size_t> after;      // pooled hosts after each pass
  };
  const case_t cases[] = {
      {"five idle hosts lose one per pass down to the first", {}, {4, 3, 2, 1, 1}},
      {"two busy of the later four: the limit of three ends only the two idle ones", {1, 2}, {3, 3}},
  };
  for (const case_t& c : cases) {
    pool_run_t run("sp_reap", host_kind_t::hostile);
    g_t::sandbox_t& pool = run.start();
    std::vector<process_t*> hosts;
    for (int i = 0; i < 5; ++i) hosts.push_back(pool.get_process(false));
    ASSERT_EQ(pooled(pool), 5u) << c.what;
    std::vector<DWORD> pids;
    for (process_t* h : hosts) pids.push_back(h->process_id());
    for (int i = 0; i < 5; ++i)
      if (std::find(c.busy.begin(), c.busy.end(), i) == c.busy.end()) pool.release_process(hosts[i]);
    for (size_t pass = 0; pass < c.after.size(); ++pass) {
      pool.reap(::timeGetTime() + 6000);  // every release lies more than 5 s back
      EXPECT_EQ(pooled(pool), c.after[pass]) << c.what << ", pass " << pass;
    }
    EXPECT_EQ(pool.processes.front(), hosts[0]) << c.what;
    for (int i : c.busy) {
      EXPECT_FALSE(hosts[i]->doomed) << c.what;
      pool.release_process(hosts[i]);
    }
    for (int i = 1; i < 5; ++i) {
      if (std::find(c.busy.begin(), c.busy.end(), i) == c.busy.end()) {
        EXPECT_TRUE(process_ended(pids[i])) << c.what;
      }
    }
  }
}

TEST(sandbox_pool, a_pass_spares_hosts_released_less_than_5_s_ago) {
  pool_run_t run("sp_fresh", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  process_t* first = pool.get_process(false);
  process_t* second = pool.get_process(false);
  pool.release_process(second);
  pool.release_process(first);
  pool.reap(::timeGetTime() + 4000);
  EXPECT_EQ(pooled(pool), 2u);
}

TEST(sandbox_pool, two_threads_of_one_window_share_its_own_host_in_turn) {
  pool_run_t run("sp_own", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  holder_t first(pool, true, 2);
  ASSERT_TRUE(first.wait_taken());
  ASSERT_NE(first.host.load(), nullptr);
  holder_t second(pool, true, 2);
  EXPECT_FALSE(second.wait_taken(500));  // it waits for the host the first thread holds
  first.release();
  ASSERT_TRUE(second.wait_taken());
  EXPECT_EQ(second.host.load(), first.host.load());
  EXPECT_EQ(second.host.load()->mode, 1);
  EXPECT_EQ(pool.window_processes[2], second.host.load());
  second.release();
  EXPECT_EQ(run.hosts_with("start 1").size(), 1u);
  EXPECT_TRUE(run.hosts_with("start 0").empty());
}

TEST(sandbox_pool, hold_keeps_a_windows_host_back_until_it_is_cleared) {
  pool_run_t run("sp_hold", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  process_t* host = nullptr;
  {
    window_scope_t window(5);
    held_host_t first(pool, true);
    host = first.host;
  }
  ASSERT_NE(host, nullptr);
  // As the file system does while it works on a change: the host's lock taken without waiting.
  ASSERT_TRUE(::TryEnterCriticalSection(&host->lock));
  host->hold = true;
  ::LeaveCriticalSection(&host->lock);
  holder_t waiting(pool, true, 5);
  EXPECT_FALSE(waiting.wait_taken(500));
  host->hold = false;
  ASSERT_TRUE(waiting.wait_taken());
  EXPECT_EQ(waiting.host.load(), host);
}

// A loader that runs one piece of work given by the test and reports what it saw.
struct one_piece_t : g_t::worker_thread_t {
  std::function<void()> piece;
  g_t::handle_t done = make_event();
  explicit one_piece_t(int work_id) : worker_thread_t(work_id) {}
  ~one_piece_t() override { wait(); }
  void start(std::function<void()> f) {
    piece = std::move(f);
    ::ResumeThread(handle.get());
  }
  void main() override {
    set_seq();
    piece();
    ::SetEvent(done.get());
    while (running) ::WaitForSingleObject(event_.get(), INFINITE);
  }
};

TEST(sandbox_pool, stale_work_gets_no_host_and_its_worker_is_aborted_without_a_host_starting) {
  pool_run_t run("sp_stale", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  g_t::work_mgr_t& mgr = g_t::work_mgr_t::inst();
  int work_id = mgr.make_work_id();
  one_piece_t loader(work_id);  // records the sequence of the work it was made for
  mgr.inc_seq(work_id);          // the view moved on
  std::atomic<process_t*> got{reinterpret_cast<process_t*>(1)};
  loader.start([&] { got = pool.get_process(false); });
  ASSERT_EQ(::WaitForSingleObject(loader.done.get(), 30000), WAIT_OBJECT_0);
  EXPECT_EQ(got.load(), nullptr);
  EXPECT_TRUE(loader.aborted);
  EXPECT_EQ(pooled(pool), 0u);
  EXPECT_TRUE(run.log().empty());  // no host was started
}

TEST(sandbox_pool, hosts_run_at_idle_priority_unless_they_serve_foreground_work_or_are_boosted) {
  pool_run_t run("sp_prio", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  process_t* host = pool.get_process(false);  // the test thread's work is not background work
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(::GetPriorityClass(host->process.get()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(g_blocked_process, host->process.get());
  pool.release_process(host);
  EXPECT_EQ(::GetPriorityClass(host->process.get()), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  EXPECT_EQ(g_blocked_process, nullptr);

  // A loader's background work leaves its host idle until the view boosts it.
  one_piece_t loader(0);
  g_t::handle_t go = make_event();
  std::atomic<process_t*> held{nullptr};
  loader.start([&] {
    g_is_background = true;
    held = pool.get_process(false);
    ::SetEvent(loader.done.get());
    ::WaitForSingleObject(go.get(), INFINITE);
    pool.release_process(held);
  });
  ASSERT_EQ(::WaitForSingleObject(loader.done.get(), 30000), WAIT_OBJECT_0);
  ASSERT_EQ(held.load(), host);
  EXPECT_EQ(::GetPriorityClass(host->process.get()), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  pool.boost_process(&loader);
  EXPECT_EQ(::GetPriorityClass(host->process.get()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  ::SetEvent(go.get());
  loader.wait();
  EXPECT_EQ(::GetPriorityClass(host->process.get()), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
}

TEST(sandbox_pool, detach_window_ends_only_the_calling_windows_own_host) {
  pool_run_t run("sp_detach", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  DWORD other = 0;
  {
    window_scope_t window(1);
    held_host_t own(pool, true);
    other = own.host->process_id();
  }
  window_scope_t window(4);
  pool.detach_window();  // window 4 has no host of its own: nothing happens
  EXPECT_NE(pool.window_processes[1], nullptr);
  EXPECT_FALSE(process_ended(other, 0));
  g_wid = 1;
  pool.detach_window();
  EXPECT_EQ(pool.window_processes[1], nullptr);
  EXPECT_TRUE(process_ended(other));
}

TEST(sandbox_pool, terminate_operations_end_the_busy_hosts_they_name) {
  pool_run_t run("sp_term", host_kind_t::hostile);
  g_t::sandbox_t& pool = run.start();
  g_t::work_mgr_t& mgr = g_t::work_mgr_t::inst();
  int work_id = mgr.make_work_id();
  mgr.inc_seq(work_id);
  mgr.inc_seq(work_id);
  // Two hosts busy with one work id: one took its host for the older sequence 1, one for the current 2.
  holder_t older(pool, false, 16), newer(pool, false, 16);
  ASSERT_TRUE(older.wait_taken() && newer.wait_taken());
  {
    g_t::lock_t l(pool.lock);
    older.host.load()->work_id = newer.host.load()->work_id = work_id;
    older.host.load()->seq = 1;
    newer.host.load()->seq = 2;
  }
  DWORD older_pid = older.host.load()->process_id(), newer_pid = newer.host.load()->process_id();
  pool.terminate_processes(work_id, false);  // hosts still busy with older work end in the background
  EXPECT_TRUE(process_ended(older_pid));
  EXPECT_TRUE(older.host.load()->doomed);
  EXPECT_FALSE(process_ended(newer_pid, 0));
  older.release();

  pool.terminate_processes_just(work_id);  // every busy host of the work id, at once
  EXPECT_TRUE(newer.host.load()->terminated);
  EXPECT_TRUE(process_ended(newer_pid, 0));
  newer.release();
  EXPECT_EQ(pooled(pool), 0u);

  // The full reset takes idle hosts as well.
  process_t* idle = pool.get_process(false);
  ASSERT_NE(idle, nullptr);
  DWORD idle_pid = idle->process_id();
  pool.release_process(idle);
  pool.terminate_processes(0, false);  // idle: left alone
  EXPECT_EQ(pooled(pool), 1u);
  pool.terminate_processes_all_reset();
  EXPECT_EQ(pooled(pool), 0u);
  EXPECT_TRUE(process_ended(idle_pid));
}

}  // namespace
