// The per-job worker threads of the DSP object: their bodies run on the workers, fork and join on the
// thread that drives the object.
#include "dsp/job_threads.h"

#include "core/base/trace.h"
#include "dsp/dsp_thread.h"
#include "dsp/float80.h"

namespace g_t {

// Forks numbered jobs to a fixed set of threads and joins them. run publishes the job count and
// the live total, then raises round_, on which every thread_main waits. A worker runs its job,
// stamps done_round and counts remaining_ down, and the one that reaches zero wakes the caller in
// join.
job_threads_t::job_threads_t(int32_t count, job_t job, void* owner)
    : count_(count), job_(job), owner_(owner), spin_(spinning_helps()), slots_(new slot_t[count]) {
  TRACE(count >= 0 && count <= 32);
  for (int32_t i = 0; i < count; ++i) {
    slots_[i].set = this;
    slots_[i].index = i;
  }
  // A thread reads its slot as soon as it starts, so the slots are filled in first.
  for (int32_t i = 0; i < count; ++i) slots_[i].thread = start_dsp_thread(&thread_main, &slots_[i]);
}

job_threads_t::~job_threads_t() {
  // Cleared before the round is raised: a worker woken while it was still true could go back to
  // waiting and never end.
  running_.store(false);
  round_.add(1);
  round_.wake();
  for (int32_t i = 0; i < count_; ++i) ::WaitForSingleObject(slots_[i].thread.get(), INFINITE);
}

unsigned __stdcall job_threads_t::thread_main(void* arg) {
  slot_t& s = *static_cast<slot_t*>(arg);
  job_threads_t& set = *s.set;
  set_x87_environment();
  uint32_t seen = 0;
  while (set.running_.load()) {
    const uint32_t round = set.round_.wait_change(seen, INFINITE, set.spin_ ? worker_spin_seconds : 0);
    if (round == seen) continue;
    seen = round;
    if (!set.running_.load()) break;
    if (s.index >= set.jobs_.load(std::memory_order_relaxed)) continue;
    set.job_(set.owner_, s.index);
    s.done_round.store(round, std::memory_order_release);
    // Adding ~0u subtracts one modulo 2^32: three live jobs count 2, 1, 0, and only the last wakes
    // the caller.
    if (set.remaining_.add(~0u) == 0) set.remaining_.wake();
  }
  return 0;
}

void job_threads_t::run(int32_t jobs) {
  if (jobs > count_) jobs = count_;
  if (jobs < 0) jobs = 0;
  int32_t live = 0;
  for (int32_t i = 0; i < jobs; ++i) live += slots_[i].dead ? 0 : 1;
  jobs_.store(jobs, std::memory_order_relaxed);
  // Set before the fork, since a worker may count down at once.
  remaining_.store(static_cast<uint32_t>(live));
  const uint32_t round = round_.add(1);
  round_.wake();
  if (live > 0) join(round, jobs);
  for (int32_t i = 0; i < jobs; ++i)
    if (slots_[i].dead) job_(owner_, i);
}

void job_threads_t::join(uint32_t round, int32_t jobs) {
  ULONGLONG last_check = ::GetTickCount64();
  for (uint32_t left = remaining_.load(); left != 0;) {
    left = remaining_.wait_change(left, join_check_ms, spin_ ? join_spin_seconds : 0);
    if (left == 0 || ::GetTickCount64() - last_check < join_check_ms) continue;
    last_check = ::GetTickCount64();
    // A thread that has ended can never finish its job: the caller runs it after the join.
    bool all = true;
    for (int32_t i = 0; i < jobs; ++i) {
      slot_t& s = slots_[i];
      if (s.dead || s.done_round.load(std::memory_order_acquire) == round) continue;
      // done_round is read again because the thread may have finished its job and ended since the
      // first read; the job would otherwise run twice.
      if (thread_ended(s.thread.get()) && s.done_round.load(std::memory_order_acquire) != round)
        s.dead = true;
      else
        all = false;
    }
    // A dead thread leaves remaining_ above zero, so this is the way out.
    if (all) break;
  }
}

}  // namespace g_t
