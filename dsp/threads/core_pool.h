// Worker threads grouped by processor core that take the DSP object's tasks from a list (the FIR
// convolutions of the ways); forked and joined by the thread that drives the object.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "dsp/threads/sleeper.h"

namespace g_t {

struct core_group_t;

struct alignas(64) pool_task_t {
  std::atomic<int32_t> claim{0};  // changed only by atomic increment while the pool runs
  std::function<void()> work;
  std::atomic<int32_t> owner{-1};  // worker that claimed the task, -2 for the calling thread
  std::atomic<bool> finished{false};
};

struct core_worker_t {
  core_group_t* group = nullptr;
  int32_t index = 0;
  handle_t thread;
  sleeper_t sleeper;
  spin_budget_t spin{0};
  bool dead = false;  // caller's thread only
};

// One physical processor core and its logical processors.
struct core_group_t {
  struct core_pool_t* pool = nullptr;
  alignas(64) std::atomic<int32_t> busy{0};
  std::vector<std::unique_ptr<core_worker_t>> workers;
};

class core_pool_t {
 public:
  // One worker per logical processor, grouped by core; with `forced_workers` > 0 that many workers in one
  // group instead (a machine with fewer processors, for tests).
  explicit core_pool_t(int32_t forced_workers = 0);
  ~core_pool_t();
  core_pool_t(const core_pool_t&) = delete;
  core_pool_t& operator=(const core_pool_t&) = delete;

  // Registers a task (at most 32); done once, before the first `run`.
  void add_task(std::function<void()> work);
  // Drops the tasks from `count` on; the list only shrinks.
  void keep_tasks(int32_t count);

  // Runs every task once and returns when all have run. The caller sets every task's inputs first: only
  // then are the claims reset, so that a worker still scanning after the last run never starts a task with
  // the inputs of the last block. A task claimed by a worker whose thread has ended runs on the calling
  // thread, as does every task when no worker is left.
  void run();

  int32_t group_count() const { return group_count_; }
  int32_t worker_count() const;
  int32_t task_count() const { return static_cast<int32_t>(tasks_.size()); }
  HANDLE worker_thread(int32_t i) const;

 private:
  static unsigned __stdcall worker_main(void* arg);
  void add_group(int32_t workers);
  // Claims and runs tasks until a whole scan claims nothing; `who` is the worker index, -2 the caller.
  void scan_and_run(int32_t who);
  void run_task(pool_task_t& t);
  // Wakes the workers a fork of `tasks` tasks needs; returns how many workers are left alive to take them.
  int32_t wake_workers(int32_t tasks);
  bool all_finished() const;
  // Looks for workers that have ended and runs what they left undone; true when one was found.
  bool take_over_from_dead_workers();

  std::vector<std::unique_ptr<pool_task_t>> tasks_;
  std::vector<std::unique_ptr<core_group_t>> groups_;
  std::vector<core_worker_t*> all_workers_;
  int32_t group_count_ = 0;
  bool spin_;
  spin_budget_t join_spin_{0};
  std::atomic<bool> running_{true};
  std::atomic<uint32_t> round_{0};     // raised by each fork; the workers wait for it to change
  std::atomic<int32_t> remaining_{0};  // tasks of the round not yet run; the forking thread waits for 0
  std::atomic<int32_t> started_{0};    // workers that have reached their loop
  sleeper_t caller_;
};

}  // namespace g_t
