// Staged runs of the per-job worker threads: both stages' jobs taken from lists by the workers and by the
// thread that forks, which also takes over from workers that have ended.
#include "dsp/threads/dsp_thread.h"
#include "dsp/threads/job_threads.h"

namespace g_t {

void job_threads_t::run_staged(const stage_t& first, int32_t jobs) {
  caller_.bind_to_this_thread();
  const stage_t second{job_, owner_, jobs};
  const stage_t* stages[2] = {&first, &second};
  for (int32_t i = 0; i < 2; ++i) {
    stage_list_t& list = stages_[i];
    list.stage = *stages[i];
    if (list.stage.jobs > 32) list.stage.jobs = 32;
    if (list.stage.jobs < 0) list.stage.jobs = 0;
    for (int32_t k = 0; k < list.stage.jobs; ++k) {
      list.taker[k].store(nobody);
      list.finished[k].store(false);
    }
    list.left.store(list.stage.jobs);
  }
  // Everything is in place: only now may a thread take a job of this round.
  const uint32_t round = next_round(true);
  for (stage_list_t& list : stages_) list.next.store(round << 8);
  round_.store(round);
  int32_t wake = jobs < count_ ? jobs : count_;
  for (int32_t i = 0; i < wake; ++i)
    if (!slots_[i].dead) slots_[i].sleeper.wake();
  take_part(caller_index, caller_, round);
  wait_for_stage(stages_[1], caller_index, caller_);
}

void job_threads_t::take_part(int32_t who, sleeper_t& sleeper, uint32_t round) {
  take_jobs(stages_[0], who, round);
  wait_for_stage(stages_[0], who, sleeper);
  take_jobs(stages_[1], who, round);
}

void job_threads_t::take_jobs(stage_list_t& list, int32_t who, uint32_t round) {
  const uint32_t tag = round << 8;
  for (;;) {
    uint32_t next = list.next.load();
    // The stage is read only once the list is known to be this round's.
    if ((next & ~0xFFu) != tag || static_cast<int32_t>(next & 0xFF) >= list.stage.jobs) return;
    if (!list.next.compare_exchange_weak(next, next + 1)) continue;
    const int32_t k = static_cast<int32_t>(next & 0xFF);
    list.taker[k].store(who);
    list.stage.job(list.stage.owner, k);
    finish_job(list, k);
  }
}

void job_threads_t::finish_job(stage_list_t& list, int32_t k) {
  list.finished[k].store(true);
  if (list.left.fetch_sub(1) != 1) return;
  // The last job of the stage: whoever waits for its end may be asleep.
  caller_.wake();
  if (&list == &stages_[0])
    for (int32_t i = 0; i < count_; ++i) slots_[i].sleeper.wake();
}

void job_threads_t::wait_for_stage(stage_list_t& list, int32_t who, sleeper_t& sleeper) {
  const auto done = [&list] { return list.left.load() == 0; };
  if (who != caller_index) {
    // The jobs waited for are running on other threads: a short spin, then a sleep until the last one ends.
    if (spin_until(done, stage_spin_)) return;
    while (!done()) sleeper.sleep(join_check_ms, done);
    return;
  }
  ULONGLONG last_check = ::GetTickCount64();
  join_spin_.wait(done, [&] {
    sleeper.sleep(join_check_ms, done);
    take_over_from_ended(last_check);
    return false;
  });
}

void job_threads_t::take_over_from_ended(ULONGLONG& last_check) {
  if (::GetTickCount64() - last_check < join_check_ms) return;
  last_check = ::GetTickCount64();
  for (int32_t i = 0; i < count_; ++i) {
    slot_t& s = slots_[i];
    if (s.dead || !thread_ended(s.thread.get())) continue;
    s.dead = true;
    // A thread runs one job at a time, so it left at most one unfinished; it runs again from its start.
    for (stage_list_t& list : stages_)
      for (int32_t k = 0; k < list.stage.jobs; ++k)
        if (list.taker[k].load() == i && !list.finished[k].load()) {
          list.taker[k].store(caller_index);
          list.stage.job(list.stage.owner, k);
          finish_job(list, k);
        }
  }
}

}  // namespace g_t
