// The core pool's workers (one per logical processor, grouped by core) and its fork and join, which the
// thread that drives the DSP object calls.
#include "dsp/core_pool.h"

#include "core/base/trace.h"
#include "dsp/dsp_thread.h"
#include "dsp/float80.h"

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

core_pool_t::core_pool_t(int32_t forced_workers) {
  std::vector<int32_t> cores;
  if (forced_workers > 0)
    cores.push_back(forced_workers);
  else
    cores = logical_processors_per_core();
  if (cores.empty()) cores.push_back(1);
  for (int32_t n : cores) add_group(n);
}

void core_pool_t::add_group(int32_t workers) {
  auto group = std::make_unique<core_group_t>();
  group->pool = this;
  ++group_count_;
  for (int32_t i = 0; i < workers; ++i) {
    auto w = std::make_unique<core_worker_t>();
    w->group = group.get();
    w->index = static_cast<int32_t>(all_workers_.size());
    w->wake = make_auto_event();
    w->thread = start_dsp_thread(&worker_main, w.get());
    all_workers_.push_back(w.get());
    group->workers.push_back(std::move(w));
  }
  groups_.push_back(std::move(group));
}

core_pool_t::~core_pool_t() {
  running_.store(false);
  for (core_worker_t* w : all_workers_) {
    ::SetEvent(w->wake.get());
    ::WaitForSingleObject(w->thread.get(), INFINITE);
  }
}

int32_t core_pool_t::worker_count() const { return static_cast<int32_t>(all_workers_.size()); }

HANDLE core_pool_t::worker_thread(int32_t i) const { return all_workers_[i]->thread.get(); }

void core_pool_t::add_task(std::function<void()> work) {
  TRACE(task_count() < 32);
  auto t = std::make_unique<pool_task_t>();
  t->work = std::move(work);
  t->done = make_auto_event();
  t->claim.store(1);  // nothing to run before the first fork
  t->finished.store(true);
  tasks_.push_back(std::move(t));
}

void core_pool_t::keep_tasks(int32_t count) {
  if (count >= 0 && count < task_count()) tasks_.resize(count);
}

void core_pool_t::scan_and_run(int32_t who) {
  for (bool claimed = true; claimed;) {
    claimed = false;
    for (auto& t : tasks_) {
      if (t->claim.fetch_add(1) + 1 != 1) continue;
      t->owner.store(who);
      t->work();
      t->finished.store(true);
      ::SetEvent(t->done.get());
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
  while (pool.running_.load()) {
    ::WaitForSingleObject(w.wake.get(), INFINITE);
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

void core_pool_t::run() {
  const int32_t n = task_count();
  if (n == 0) return;
  for (auto& t : tasks_) {
    t->owner.store(-1);
    t->finished.store(false);
  }
  // Inputs are in place; only now may a worker claim.
  for (auto& t : tasks_) t->claim.store(0);
  int32_t live = 0;
  for (core_worker_t* w : all_workers_)
    if (!w->dead) ::SetEvent(w->wake.get()), ++live;
  if (live == 0) scan_and_run(-2);

  // Tasks are at most 32 (one per way in practice).
  uint32_t pending = (n >= 32 ? ~0u : (1u << n) - 1u);
  HANDLE handles[32] = {};
  int32_t task_of[32] = {};
  while (pending) {
    int32_t h = 0;
    for (int32_t i = 0; i < n && i < 32; ++i)
      if (pending & (1u << i)) handles[h] = tasks_[i]->done.get(), task_of[h++] = i;
    // One wait while every worker is well; the time-out only lets a dead one be noticed.
    const DWORD r = ::WaitForMultipleObjects(h, handles, TRUE, join_check_ms);
    if (r < WAIT_OBJECT_0 + static_cast<DWORD>(h)) break;
    TRACE(r == WAIT_TIMEOUT);
    for (int32_t k = 0; k < h; ++k)
      if (::WaitForSingleObject(handles[k], 0) == WAIT_OBJECT_0) pending &= ~(1u << task_of[k]);
    // A worker that has ended: its unfinished task, and any task no one is left to take, run here.
    bool any_gone = false;
    for (core_worker_t* w : all_workers_) {
      if (w->dead || !thread_ended(w->thread.get())) continue;
      w->dead = any_gone = true;
      for (auto& t : tasks_)
        if (t->owner.load() == w->index && !t->finished.load()) {
          t->work();
          t->finished.store(true);
          ::SetEvent(t->done.get());
        }
    }
    if (any_gone) scan_and_run(-2);
  }
}

}  // namespace g_t
