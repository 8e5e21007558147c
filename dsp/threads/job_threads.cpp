// The per-job worker threads of the DSP object: their bodies run on the workers, fork and join on the
// thread that drives the object.
#include "dsp/threads/job_threads.h"

#include "core/base/trace.h"
#include "dsp/threads/dsp_thread.h"
#include "dsp/iir/float80.h"

namespace g_t {

job_threads_t::job_threads_t(int32_t count, job_t job, void* owner)
    : count_(count),
      job_(job),
      owner_(owner),
      join_spin_(spinning_helps() ? join_spin_limit : 0),
      stage_spin_(spinning_helps() ? stage_spin_limit : 0),
      slots_(new slot_t[count]) {
  TRACE(count >= 0 && count <= 32);
  const double worker_spin = spinning_helps() ? worker_spin_limit : 0;
  // Every slot is filled in before the first thread starts, since thread_main reads its set, index
  // and spin without waiting.
  for (int32_t i = 0; i < count; ++i) {
    slots_[i].set = this;
    slots_[i].index = i;
    slots_[i].spin = spin_budget_t(worker_spin);
  }
  caller_.bind_to_this_thread();
  for (int32_t i = 0; i < count; ++i) slots_[i].thread = start_dsp_thread(&thread_main, &slots_[i]);
  HANDLE threads[32];
  for (int32_t i = 0; i < count; ++i) threads[i] = slots_[i].thread.get();
  wait_until_started(started_, count, caller_, threads);
}

job_threads_t::~job_threads_t() {
  running_.store(false);
  // running_ is already false when the round changes, so a worker that sees this round leaves its
  // loop. Without the change `forked` would stay false and the worker would sleep on.
  round_.store(next_round(false));
  for (int32_t i = 0; i < count_; ++i) slots_[i].sleeper.wake();
  for (int32_t i = 0; i < count_; ++i) ::WaitForSingleObject(slots_[i].thread.get(), INFINITE);
}

unsigned __stdcall job_threads_t::thread_main(void* arg) {
  slot_t& s = *static_cast<slot_t*>(arg);
  job_threads_t& set = *s.set;
  set_x87_environment();
  s.sleeper.bind_to_this_thread();
  if (set.started_.fetch_add(1) + 1 == set.count_) set.caller_.wake();
  uint32_t seen = 0;
  const auto forked = [&] { return set.round_.load() != seen; };
  for (;;) {
    s.spin.wait(forked, [&] {
      s.sleeper.sleep(INFINITE, forked);
      return false;
    });
    // From round 0 a plain fork gives 2, and a staged one after it gives 5: (2 >> 1) + 1 = 2,
    // shifted left, low bit set.
    seen = set.round_.load();
    if (!set.running_.load()) break;
    if (seen & 1) {
      set.take_part(s.index, s.sleeper, seen);
      continue;
    }
    if (s.index >= set.jobs_.load(std::memory_order_relaxed)) continue;
    set.job_(set.owner_, s.index);
    // Stored before remaining_ drops, so that a thread that ends right after its job still counts
    // as having done it.
    s.done_round.store(seen, std::memory_order_release);
    if (set.remaining_.fetch_sub(1) == 1) set.caller_.wake();
  }
  return 0;
}

void job_threads_t::run(int32_t jobs) {
  if (jobs > count_) jobs = count_;
  if (jobs < 0) jobs = 0;
  int32_t live = 0;
  // Jobs of ended threads stay out of remaining_, as no one would count them down: 4 jobs with
  // slot 2 dead wait for 3, and job 2 runs here after the join.
  for (int32_t i = 0; i < jobs; ++i) live += slots_[i].dead ? 0 : 1;
  caller_.bind_to_this_thread();
  jobs_.store(jobs, std::memory_order_relaxed);
  remaining_.store(live, std::memory_order_relaxed);
  const uint32_t round = next_round(false);
  // Publishes the relaxed stores of jobs_ and remaining_ above: a worker that reads this round
  // sees them too.
  round_.store(round);
  for (int32_t i = 0; i < jobs; ++i)
    if (!slots_[i].dead) slots_[i].sleeper.wake();
  if (live > 0) join(round, jobs);
  for (int32_t i = 0; i < jobs; ++i)
    if (slots_[i].dead) job_(owner_, i);
}

void job_threads_t::join(uint32_t round, int32_t jobs) {
  const auto finished = [this] { return remaining_.load() == 0; };
  ULONGLONG last_check = ::GetTickCount64();
  join_spin_.wait(finished, [&] {
    caller_.sleep(join_check_ms, finished);
    // The second way out of the wait: a thread that ended in mid-job never lowers remaining_, so
    // `finished` alone would stay false.
    return all_done_or_dead(round, jobs, last_check);
  });
}

bool job_threads_t::all_done_or_dead(uint32_t round, int32_t jobs, ULONGLONG& last_check) {
  if (::GetTickCount64() - last_check < join_check_ms) return false;
  last_check = ::GetTickCount64();
  // A thread that has ended can never finish its job: the caller runs it after the join.
  bool all = true;
  for (int32_t i = 0; i < jobs; ++i) {
    slot_t& s = slots_[i];
    if (s.dead || s.done_round.load(std::memory_order_acquire) == round) continue;
    // done_round is read again because the thread may have finished its job and ended since the
    // first read; marking it dead then would make `run` repeat a finished job.
    if (thread_ended(s.thread.get()) && s.done_round.load(std::memory_order_acquire) != round)
      s.dead = true;
    else
      all = false;
  }
  return all;
}

}  // namespace g_t
