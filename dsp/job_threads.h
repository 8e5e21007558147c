// A fixed set of worker threads, one per job index, forked and joined once per block by the thread that
// drives the DSP object; the jobs themselves run on the workers.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/handles.h"
#include "dsp/sleeper.h"

namespace g_t {

class job_threads_t {
 public:
  using job_t = void (*)(void* owner, int32_t index);

  // Starts `count` threads (at most 32) at time-critical priority, idle until the first `run`.
  job_threads_t(int32_t count, job_t job, void* owner);
  // Stops every thread and waits for each to end.
  ~job_threads_t();
  job_threads_t(const job_threads_t&) = delete;
  job_threads_t& operator=(const job_threads_t&) = delete;

  // Runs jobs 0..jobs-1, one per thread, and returns when all have finished. Everything written before the
  // call is visible to the jobs, everything they wrote is visible after it. A job whose thread has ended
  // runs on the calling thread instead, now and in every later call.
  void run(int32_t jobs);

  int32_t size() const { return count_; }
  HANDLE thread(int32_t i) const { return slots_[i].thread.get(); }

 private:
  struct alignas(64) slot_t {
    job_threads_t* set = nullptr;
    int32_t index = 0;
    handle_t thread;
    sleeper_t sleeper;
    spin_budget_t spin{0};
    std::atomic<uint32_t> done_round{0};  // the last round whose job this thread finished
    bool dead = false;                    // caller's thread only
  };
  static unsigned __stdcall thread_main(void* arg);
  // Waits until every job below `jobs` has finished round `round` or lost its thread.
  void join(uint32_t round, int32_t jobs);
  // True when every job below `jobs` has finished round `round` or its thread has ended; looks at the
  // threads only once per join_check_ms.
  bool all_done_or_dead(uint32_t round, int32_t jobs, ULONGLONG& last_check);

  int32_t count_;
  job_t job_;
  void* owner_;
  std::atomic<bool> running_{true};
  std::atomic<int32_t> jobs_{0};        // jobs of the current round
  std::atomic<uint32_t> round_{0};      // raised by each fork; the workers wait for it to change
  std::atomic<int32_t> remaining_{0};   // jobs of the round still running; the forking thread waits for 0
  std::atomic<int32_t> started_{0};     // threads that have reached their loop
  sleeper_t caller_;
  spin_budget_t join_spin_;
  std::unique_ptr<slot_t[]> slots_;
};

}  // namespace g_t
