// The DSP worker sets: per-job threads, the core pool's task claims, the band threads' overshoot step, and
// joins that come back when a worker has died; test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "dsp/object/band_workers.h"
#include "dsp/threads/core_pool.h"
#include "dsp/threads/job_threads.h"
#include "tests/dsp/pipeline_test_support.h"

namespace {

using g_t::float80_t;
using g_t::frame80_t;

struct recorder_t {
  std::atomic<int> runs[32] = {};
  DWORD thread[32] = {};
  static void job(void* self, int32_t i) {
    auto& r = *static_cast<recorder_t*>(self);
    r.runs[i]++;
    r.thread[i] = ::GetCurrentThreadId();
  }
};

TEST(dsp_worker_sets, job_threads_run_each_requested_job_once_on_its_own_thread) {
  recorder_t r;
  g_t::job_threads_t set(4, &recorder_t::job, &r);
  for (int round = 1; round <= 50; ++round) set.run(round % 4 + 1);
  EXPECT_EQ(r.runs[0], 50);
  EXPECT_EQ(r.runs[3], 12);
  for (int i = 0; i < 4; ++i) EXPECT_NE(r.thread[i], ::GetCurrentThreadId());
  EXPECT_NE(r.thread[0], r.thread[1]);
}

TEST(dsp_worker_sets, a_dead_job_thread_does_not_hang_the_join_and_its_job_still_runs) {
  recorder_t r;
  g_t::job_threads_t set(4, &recorder_t::job, &r);
  set.run(4);
  ASSERT_TRUE(::TerminateThread(set.thread(2), 1));
  ::WaitForSingleObject(set.thread(2), INFINITE);
  set.run(4);
  set.run(3);
  EXPECT_EQ(r.runs[2], 3);
  EXPECT_EQ(r.thread[2], ::GetCurrentThreadId());
  EXPECT_EQ(r.runs[1], 3);
}

// A job that ends its own worker thread halfway through, the first time it runs on a worker.
struct dying_job_t {
  std::atomic<int> started[4] = {}, finished[4] = {};
  DWORD finished_on[4] = {};
  std::atomic<bool> died{false};
  DWORD test_thread = ::GetCurrentThreadId();
  void run(int32_t i) {
    started[i]++;
    if (i == 2 && ::GetCurrentThreadId() != test_thread && !died.exchange(true)) ::ExitThread(3);
    finished_on[i] = ::GetCurrentThreadId();
    finished[i]++;
  }
  static void job(void* self, int32_t i) { static_cast<dying_job_t*>(self)->run(i); }
};

TEST(dsp_worker_sets, a_job_thread_that_dies_mid_job_still_has_the_block_completed_on_the_caller) {
  dying_job_t d;
  g_t::job_threads_t set(4, &dying_job_t::job, &d);
  set.run(4);
  EXPECT_EQ(d.started[2], 2);  // begun on its worker, then run again here
  EXPECT_EQ(d.finished[2], 1);
  EXPECT_EQ(d.finished_on[2], ::GetCurrentThreadId());
  EXPECT_EQ(::WaitForSingleObject(set.thread(2), 0), WAIT_OBJECT_0);
  for (int i : {0, 1, 3}) EXPECT_EQ(d.finished[i], 1) << i;
  set.run(4);
  EXPECT_EQ(d.finished[2], 2);
  EXPECT_EQ(d.finished_on[2], ::GetCurrentThreadId());
  EXPECT_NE(d.finished_on[3], ::GetCurrentThreadId());
}

// A staged run: first-stage job i writes its output, and every second-stage job reads all of them. The
// first job of the stage `die_in` (0: none) that runs on a worker ends its thread halfway. A job on the
// test thread waits until a worker has taken one of the same stage, so that the workers take part in
// both stages even on one processor or a loaded machine.
struct staged_job_t {
  static constexpr int first_jobs = 3;
  int die_in = 0;
  int round = 0;
  int first_out[4] = {};  // written by the first stage, read by every second-stage job
  std::atomic<int> first_runs[4] = {}, second_runs[4] = {};
  std::atomic<int> stale_reads{0};  // second-stage jobs that saw a first-stage output of an older round
  std::atomic<bool> worker_took_one[3] = {}, died{false};  // indexed by stage
  DWORD test_thread = ::GetCurrentThreadId();
  void begin(int stage) {
    if (::GetCurrentThreadId() == test_thread) {
      for (int i = 0; i < 2000 && !worker_took_one[stage]; ++i) ::Sleep(1);
      return;
    }
    worker_took_one[stage] = true;
    if (stage == die_in && !died.exchange(true)) ::ExitThread(3);
  }
  static void first(void* self, int32_t i) {
    auto& d = *static_cast<staged_job_t*>(self);
    d.begin(1);
    d.first_out[i] = d.round;
    d.first_runs[i]++;
  }
  static void second(void* self, int32_t i) {
    auto& d = *static_cast<staged_job_t*>(self);
    d.begin(2);
    for (int k = 0; k < first_jobs; ++k)
      if (d.first_out[k] != d.round) d.stale_reads++;
    d.second_runs[i]++;
  }
};

TEST(dsp_worker_sets, a_staged_run_ends_the_first_stage_before_the_second_and_survives_a_thread_that_dies) {
  for (int die_in : {0, 1, 2}) {
    staged_job_t d;
    d.die_in = die_in;
    g_t::job_threads_t set(4, &staged_job_t::second, &d);
    const g_t::job_threads_t::stage_t first{&staged_job_t::first, &d, staged_job_t::first_jobs};
    for (d.round = 1; d.round <= 20; ++d.round) set.run_staged(first, 4);
    EXPECT_EQ(d.died, die_in != 0) << die_in;
    EXPECT_EQ(d.stale_reads, 0) << die_in;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d.first_runs[i], i < staged_job_t::first_jobs ? 20 : 0) << die_in << " " << i;
      EXPECT_EQ(d.second_runs[i], 20) << die_in << " " << i;
    }
  }
}

TEST(dsp_worker_sets, a_pool_worker_that_dies_mid_task_still_has_the_block_completed_on_the_caller) {
  for (int workers : {1, 3}) {
    dying_job_t d;
    g_t::core_pool_t pool(workers);
    for (int i = 0; i < 4; ++i) pool.add_task([&d, i] { d.run(i); });
    pool.run();
    EXPECT_EQ(d.finished[2], 1) << workers << " workers";
    EXPECT_TRUE(d.died) << workers << " workers";
    for (int i : {0, 1, 3}) EXPECT_EQ(d.finished[i], 1) << i;
    for (int round = 0; round < 5; ++round) pool.run();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.finished[i], 6) << workers << " workers, task " << i;
  }
}

TEST(dsp_worker_sets, destroying_a_set_right_after_creation_ends_every_thread) {
  recorder_t r;
  { g_t::job_threads_t set(4, &recorder_t::job, &r); }
  { g_t::core_pool_t pool; }
  { auto dsp = dsp_test::make_dsp(); }
  EXPECT_EQ(r.runs[0], 0);
}

// A pool with `workers` workers in one group and `tasks` tasks that count their runs.
struct pool_case_t {
  std::atomic<int> runs[8] = {};
  std::atomic<int> input[8] = {};
  int seen[8] = {};
  g_t::core_pool_t pool;
  pool_case_t(int workers, int tasks) : pool(workers) {
    for (int i = 0; i < tasks; ++i)
      pool.add_task([this, i] {
        seen[i] = input[i].load();
        runs[i]++;
      });
  }
};

TEST(dsp_worker_sets, the_core_pool_completes_every_task_with_any_number_of_workers) {
  for (int workers : {1, 2, 3, 8}) {
    for (int tasks : {1, 2, 4}) {
      pool_case_t c(workers, tasks);
      for (int round = 1; round <= 200; ++round) {
        for (int i = 0; i < tasks; ++i) c.input[i] = round;
        c.pool.run();
        for (int i = 0; i < tasks; ++i) ASSERT_EQ(c.seen[i], round) << workers << " " << tasks;
      }
      for (int i = 0; i < tasks; ++i) EXPECT_EQ(c.runs[i], 200) << workers << " workers, " << tasks << " tasks";
    }
  }
}

TEST(dsp_worker_sets, the_core_pool_on_this_machine_has_a_worker_per_logical_processor) {
  g_t::core_pool_t pool;
  SYSTEM_INFO info;
  ::GetSystemInfo(&info);
  EXPECT_EQ(pool.worker_count(), static_cast<int32_t>(info.dwNumberOfProcessors));
  EXPECT_GE(pool.group_count(), 1);
  pool.add_task([] {});
  pool.add_task([] {});
  pool.keep_tasks(1);
  EXPECT_EQ(pool.task_count(), 1);
  pool.keep_tasks(3);
  EXPECT_EQ(pool.task_count(), 1);
  pool.run();
}

TEST(dsp_worker_sets, the_core_pool_finishes_the_tasks_of_dead_workers) {
  for (int dead : {1, 3}) {
    pool_case_t c(3, 4);
    c.pool.run();
    for (int i = 0; i < dead; ++i) {
      ASSERT_TRUE(::TerminateThread(c.pool.worker_thread(i), 1));
      ::WaitForSingleObject(c.pool.worker_thread(i), INFINITE);
    }
    for (int round = 0; round < 20; ++round) c.pool.run();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.runs[i], 21) << dead << " dead";
  }
}

struct band_case_t {
  ch_div_params_t params;
  bool used[4] = {true, true, true, false};
  g_t::band_workers_t bands{&params, used};
  std::vector<frame80_t> ring[4];
  frame80_t* rings[4];
  band_case_t() {
    for (int q = 0; q < 4; ++q) {
      ring[q].resize(8);
      rings[q] = ring[q].data();
    }
  }
};

TEST(dsp_worker_sets, overshoot_2_averages_neighbours_and_overshoot_1_leaves_the_ring_alone) {
  g_t::set_x87_environment();
  band_case_t c;
  c.bands.divisor[0] = float80_t(2);
  c.bands.divisor[1] = float80_t(1);
  const double in[4] = {0, 1, 1, 1};
  // Ring of 8 frames, block of 4 from frame 6: wraps.
  for (int q = 0; q < 4; ++q)
    for (int i = 0; i < 4; ++i) c.ring[q][(6 + i) % 8] = frame80_t{float80_t(in[i]), float80_t(1e-300 * i)};
  const auto before = c.ring[1];
  c.bands.run(c.rings, 6, 8, 4, 4);
  const double want[4] = {0, 0.5, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(double(c.ring[0][(6 + i) % 8].l), want[i]) << i;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(c.ring[1][i].l, before[i].l);
    EXPECT_EQ(c.ring[1][i].r, before[i].r);
  }
  // The state continues into the next block: its first frame averages with the last input (1).
  c.ring[0][2] = frame80_t{float80_t(0), float80_t(0)};
  c.bands.run(c.rings, 2, 8, 1, 4);
  EXPECT_EQ(double(c.ring[0][2].l), 0.5);
}

TEST(dsp_worker_sets, a_pair_with_no_matrix_column_is_neither_band_nor_overshoot_processed) {
  g_t::set_x87_environment();
  band_case_t c;
  c.params.eq_ls[0].type[3] = 6;
  c.bands.divisor[3] = float80_t(2);
  for (auto& f : c.ring[3]) f = frame80_t{float80_t(1), float80_t(-1)};
  c.bands.run(c.rings, 0, 8, 8, 4);
  for (auto& f : c.ring[3]) {
    EXPECT_EQ(double(f.l), 1.0);
    EXPECT_EQ(double(f.r), -1.0);
  }
}

}  // namespace
