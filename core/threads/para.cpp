// Parallel for over the thread pool; the calling thread takes one of the runs itself.
#include "core/threads/para.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/threads/thread_pool.h"

namespace g_t {

para_t& para_t::inst() {
  static para_t para;
  return para;
}

para_t::para_t() {
  SYSTEM_INFO info;
  ::GetNativeSystemInfo(&info);
  count = std::clamp(static_cast<int>(info.dwNumberOfProcessors), 1, 16);
}

void para_t::run(std::function<void()> fn, int n) {
  if (n <= 0) n = count;
  struct pool_runs_t {
    std::vector<thread_pool_t::thread_t*> jobs;
    ~pool_runs_t() {
      std::vector<HANDLE> events;
      events.reserve(jobs.size());
      for (auto* job : jobs) events.push_back(job->finish_event.get());
      wait_all(events.data(), events.size());
      for (auto* job : jobs) job->release();
    }
  } runs;
  runs.jobs.reserve(n - 1);
  for (int i = 1; i < n; ++i) runs.jobs.push_back(thread_pool_t::inst().run(fn));
  fn();
}

}  // namespace g_t
