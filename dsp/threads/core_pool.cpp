// The core pool's workers (one per logical processor, grouped by core) and its fork and join, which the
// thread that drives the DSP object calls.
#include "dsp/threads/core_pool.h"

#include "core/base/trace.h"
#include "dsp/threads/dsp_thread.h"
#include "dsp/iir/float80.h"

namespace g_t {

namespace {

// Logical processors per core, from the system's processor records; empty when the query fails.
std::vector<int32_t> logical_processors_per_core() {
  std::vector<int32_t> cores;
  DWORD length = 0;
  std::vector<unsigned char> buffer;
  while (!::GetLogicalProcessorInformation(
      reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION*>(buffer.data()), &length)) {
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return cores;
    buffer.assign(length, 0);
  }
  const auto* info = reinterpret_cast<const SYSTEM_LOGICAL_PROCESSOR_INFORMATION*>(buffer.data());
  const size_t records = length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
  for (size_t i = 0; i < records; ++i) {
    if (info[i].Relationship != RelationProcessorCore) continue;
    // The low 32 bits of the mask, as on a 32-bit system.
    uint32_t mask = static_cast<uint32_t>(info[i].ProcessorMask);
    int32_t n = 0;
    for (; mask; mask &= mask - 1) ++n;
    cores.push_back(n);
  }
  return cores;
}

}  // namespace

core_pool_t::core_pool_t(int32_t forced_workers)
    : spin_(spinning_helps()), join_spin_(spin_ ? join_spin_limit : 0) {
  std::vector<int32_t> cores;
  if (forced_workers > 0)
    cores.push_back(forced_workers);
  else
    cores = logical_processors_per_core();
  if (cores.empty()) cores.push_back(1);
  caller_.bind_to_this_thread();
  for (int32_t n : cores) add_group(n);
  std::vector<HANDLE> threads;
  for (core_worker_t* w : all_workers_) threads.push_back(w->thread.get());
  wait_until_started(started_, worker_count(), caller_, threads.data());
}

void core_pool_t::add_group(int32_t workers) {
  auto group = std::make_unique<core_group_t>();
  group->pool = this;
  ++group_count_;
  for (int32_t i = 0; i < workers; ++i) {
    auto w = std::make_unique<core_worker_t>();
    w->group = group.get();
    w->index = static_cast<int32_t>(all_workers_.size());
    w->spin = spin_budget_t(spin_ ? worker_spin_limit : 0);
    w->thread = start_dsp_thread(&worker_main, w.get());
    all_workers_.push_back(w.get());
    group->workers.push_back(std::move(w));
  }
  groups_.push_back(std::move(group));
}

core_pool_t::~core_pool_t() {
  running_.store(false);
  round_.fetch_add(1);
  for (core_worker_t* w : all_workers_) w->sleeper.wake();
  for (core_worker_t* w : all_workers_) ::WaitForSingleObject(w->thread.get(), INFINITE);
}

int32_t core_pool_t::worker_count() const { return static_cast<int32_t>(all_workers_.size()); }

HANDLE core_pool_t::worker_thread(int32_t i) const { return all_workers_[i]->thread.get(); }

void core_pool_t::add_task(std::function<void()> work) {
  TRACE(task_count() < 32);
  auto t = std::make_unique<pool_task_t>();
  t->work = std::move(work);
  t->claim.store(1);  // nothing to run before the first fork
  t->finished.store(true);
  tasks_.push_back(std::move(t));
}

void core_pool_t::keep_tasks(int32_t count) {
  if (count >= 0 && count < task_count()) tasks_.resize(count);
}

void core_pool_t::run_task(pool_task_t& t) {
  t.work();
  t.finished.store(true, std::memory_order_release);
  if (remaining_.fetch_sub(1) == 1) caller_.wake();
}

void core_pool_t::scan_and_run(int32_t who) {
  for (bool claimed = true; claimed;) {
    claimed = false;
    for (auto& t : tasks_) {
      if (t->claim.fetch_add(1) + 1 != 1) continue;
      t->owner.store(who);
      run_task(*t);
      claimed = true;
      break;  // scan again from the first task
    }
  }
}

unsigned __stdcall core_pool_t::worker_main(void* arg) {
  core_worker_t& w = *static_cast<core_worker_t*>(arg);
  core_group_t& g = *w.group;
  core_pool_t& pool = *g.pool;
  set_x87_environment();
  w.sleeper.bind_to_this_thread();
  // The count is known once the constructor has made every worker.
  pool.started_.fetch_add(1);
  pool.caller_.wake();
  uint32_t seen = 0;
  const auto forked = [&] { return pool.round_.load() != seen; };
  for (;;) {
    w.spin.wait(forked, [&] {
      w.sleeper.sleep(INFINITE, forked);
      return false;
    });
    seen = pool.round_.load();
    if (!pool.running_.load()) break;
    // No more tasks than cores: one logical processor per core at a time, so that a convolution does not
    // compete with its own hyper-thread sibling.
    const bool one_per_core = pool.task_count() <= pool.group_count_;
    if (one_per_core && g.busy.fetch_add(1) + 1 != 1) {
      g.busy.fetch_sub(1);
      continue;
    }
    pool.scan_and_run(w.index);
    if (one_per_core) g.busy.fetch_sub(1);
  }
  return 0;
}

int32_t core_pool_t::wake_workers(int32_t tasks) {
  // With no more tasks than cores only one worker per core may work: one worker of each of as many cores
  // as there are tasks is enough, and the others may sleep on. Otherwise every worker takes part.
  int32_t woken = 0;
  if (tasks <= group_count_) {
    for (auto& g : groups_) {
      for (auto& w : g->workers) {
        if (w->dead) continue;
        w->sleeper.wake();
        ++woken;
        break;
      }
      if (woken == tasks) return woken;
    }
  }
  woken = 0;
  for (core_worker_t* w : all_workers_)
    if (!w->dead) w->sleeper.wake(), ++woken;
  return woken;
}

bool core_pool_t::all_finished() const {
  for (const auto& t : tasks_)
    if (!t->finished.load(std::memory_order_acquire)) return false;
  return true;
}

bool core_pool_t::take_over_from_dead_workers() {
  bool any_gone = false;
  for (core_worker_t* w : all_workers_) {
    if (w->dead || !thread_ended(w->thread.get())) continue;
    w->dead = any_gone = true;
    for (auto& t : tasks_)
      if (t->owner.load() == w->index && !t->finished.load(std::memory_order_acquire)) run_task(*t);
  }
  // Tasks no one is left to claim.
  if (any_gone) scan_and_run(-2);
  return any_gone;
}

void core_pool_t::run() {
  const int32_t n = task_count();
  if (n == 0) return;
  for (auto& t : tasks_) {
    t->owner.store(-1);
    t->finished.store(false);
  }
  caller_.bind_to_this_thread();
  remaining_.store(n, std::memory_order_relaxed);
  // Inputs are in place; only now may a worker claim.
  for (auto& t : tasks_) t->claim.store(0);
  round_.fetch_add(1);
  if (wake_workers(n) == 0) scan_and_run(-2);

  const auto finished = [this] { return remaining_.load() == 0; };
  ULONGLONG last_check = ::GetTickCount64();
  join_spin_.wait(finished, [&] {
    caller_.sleep(join_check_ms, finished);
    if (finished() || ::GetTickCount64() - last_check < join_check_ms) return false;
    last_check = ::GetTickCount64();
    // A worker that has ended: its unfinished task, and any task no one is left to take, run here.
    take_over_from_dead_workers();
    return all_finished();
  });
}

}  // namespace g_t
