// Starting the DSP's worker threads and joining their jobs; called by the thread that owns a worker set.
#include "dsp/dsp_thread.h"

#include <process.h>

#include <vector>

#include "core/base/trace.h"

namespace g_t {

handle_t start_dsp_thread(unsigned(__stdcall* body)(void*), void* arg) {
  handle_t thread(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, body, arg, 0, nullptr)));
  TRACE(thread.valid());
  ::SetThreadPriority(thread.get(), THREAD_PRIORITY_TIME_CRITICAL);
  return thread;
}

handle_t make_auto_event() {
  handle_t event(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  TRACE(event.valid());
  return event;
}

bool thread_ended(HANDLE thread) { return thread && ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

uint32_t wait_jobs(const HANDLE* done, const HANDLE* threads, int count) {
  uint32_t pending = count >= 32 ? ~0u : (1u << count) - 1u;
  uint32_t dead = 0;
  HANDLE handles[32] = {};
  int job_of[32] = {};
  while (pending) {
    int n = 0;
    for (int i = 0; i < count; ++i)
      if (pending & (1u << i)) handles[n] = done[i], job_of[n++] = i;
    // One wait for the whole join while every worker is well; the time-out only lets a dead one be noticed.
    const DWORD r = ::WaitForMultipleObjects(n, handles, TRUE, join_check_ms);
    if (r < WAIT_OBJECT_0 + static_cast<DWORD>(n)) break;
    TRACE(r == WAIT_TIMEOUT);
    for (int k = 0; k < n; ++k) {
      const int i = job_of[k];
      if (::WaitForSingleObject(done[i], 0) == WAIT_OBJECT_0) {
        pending &= ~(1u << i);
      } else if (thread_ended(threads[i])) {
        // Its done event may still have been set just before it ended.
        if (::WaitForSingleObject(done[i], 0) != WAIT_OBJECT_0) dead |= 1u << i;
        pending &= ~(1u << i);
      }
    }
  }
  return dead;
}

}  // namespace g_t
