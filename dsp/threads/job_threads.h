// A fixed set of worker threads, one per job index, forked and joined once per block by the thread that
// drives the DSP object; the jobs themselves run on the workers (a staged run's also on the caller).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/base/handles.h"
#include "dsp/threads/sleeper.h"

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

  // Work of a staged run that must be complete before any of its jobs starts: jobs 0..jobs-1 of its own.
  struct stage_t {
    job_t job;
    void* owner;
    int32_t jobs;
  };
  // Runs the first stage's jobs, then jobs 0..jobs-1 (at most 32 each), in one fork, and returns when all
  // have finished. The threads and the calling thread take the jobs of each stage from a list, so a thread
  // that is slow to wake leaves its share to the others; the second stage starts once every first-stage job
  // has finished and sees what they wrote. A job taken by a thread that has ended runs again on the calling
  // thread.
  void run_staged(const stage_t& first, int32_t jobs);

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
  // One stage's jobs as a list to take from.
  struct stage_list_t {
    stage_t stage{};
    // The next job to take in its low 8 bits, above them the low 24 bits of the round it belongs to: a
    // thread still busy with an older round can take nothing from a newer one.
    alignas(64) std::atomic<uint32_t> next{0};
    alignas(64) std::atomic<int32_t> left{0};  // jobs not yet finished
    std::atomic<int32_t> taker[32];            // who took job k (a slot, caller_index, or nobody)
    std::atomic<bool> finished[32];
  };
  static constexpr int32_t caller_index = -1, nobody = -2;

  static unsigned __stdcall thread_main(void* arg);
  // A staged run's work as `who` (a slot or caller_index), whose sleeper is `sleeper`: jobs of the first
  // stage, the wait for its end, jobs of the second.
  void take_part(int32_t who, sleeper_t& sleeper, uint32_t round);
  void take_jobs(stage_list_t& list, int32_t who, uint32_t round);
  // The round after the current one, of a staged run or not.
  uint32_t next_round(bool staged) const { return ((round_.load() >> 1) + 1) << 1 | (staged ? 1u : 0u); }
  void finish_job(stage_list_t& list, int32_t k);
  // Waits until `list` has no job left; on the calling thread also takes over from threads that ended.
  void wait_for_stage(stage_list_t& list, int32_t who, sleeper_t& sleeper);
  // On the calling thread, once per join_check_ms: marks threads that have ended and runs again the
  // unfinished jobs they took.
  void take_over_from_ended(ULONGLONG& last_check);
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
  stage_list_t stages_[2];
  // Changed by each fork, the workers wait for it to change: a count raised per fork, shifted left by one,
  // with the lowest bit set for a staged run, so that a thread that reads the round reads its kind too.
  std::atomic<uint32_t> round_{0};
  std::atomic<int32_t> remaining_{0};   // jobs of the round still running; the forking thread waits for 0
  std::atomic<int32_t> started_{0};     // threads that have reached their loop
  sleeper_t caller_;
  spin_budget_t join_spin_;
  double stage_spin_;  // how long a staged run's thread spins for the end of the first stage
  std::unique_ptr<slot_t[]> slots_;
};

}  // namespace g_t
