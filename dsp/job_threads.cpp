// The per-job worker threads of the DSP object: their bodies run on the workers, fork and join on the
// thread that drives the object.
#include "dsp/job_threads.h"

#include "core/base/trace.h"
#include "dsp/dsp_thread.h"
#include "dsp/float80.h"

namespace g_t {

job_threads_t::job_threads_t(int32_t count, job_t job, void* owner)
    : count_(count), job_(job), owner_(owner), slots_(new slot_t[count]) {
  TRACE(count >= 0 && count <= 32);
  for (int32_t i = 0; i < count; ++i) {
    slot_t& s = slots_[i];
    s.set = this;
    s.index = i;
    s.start = make_auto_event();
    s.done = make_auto_event();
  }
  for (int32_t i = 0; i < count; ++i) slots_[i].thread = start_dsp_thread(&thread_main, &slots_[i]);
}

job_threads_t::~job_threads_t() {
  running_.store(false);
  for (int32_t i = 0; i < count_; ++i) {
    ::SetEvent(slots_[i].start.get());
    ::WaitForSingleObject(slots_[i].thread.get(), INFINITE);
  }
}

unsigned __stdcall job_threads_t::thread_main(void* arg) {
  slot_t& s = *static_cast<slot_t*>(arg);
  job_threads_t& set = *s.set;
  set_x87_environment();
  while (set.running_.load()) {
    ::WaitForSingleObject(s.start.get(), INFINITE);
    if (!set.running_.load()) break;
    set.job_(set.owner_, s.index);
    ::SetEvent(s.done.get());
  }
  return 0;
}

void job_threads_t::run(int32_t jobs) {
  if (jobs > count_) jobs = count_;
  HANDLE done[32] = {}, threads[32] = {};
  for (int32_t i = 0; i < jobs; ++i) {
    slot_t& s = slots_[i];
    if (!s.dead) ::SetEvent(s.start.get());
    // A dead worker's job waits on nothing: its done event is set here so that the join passes it, and
    // the job runs below.
    if (s.dead) ::SetEvent(s.done.get());
    done[i] = s.done.get();
    threads[i] = s.dead ? nullptr : s.thread.get();
  }
  const uint32_t lost = wait_jobs(done, threads, jobs);
  for (int32_t i = 0; i < jobs; ++i) {
    slot_t& s = slots_[i];
    if (lost & (1u << i)) s.dead = true;
    if (s.dead) job_(owner_, i);
  }
}

}  // namespace g_t
