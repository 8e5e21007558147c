// Starting the DSP's worker threads and joining their jobs; called by the thread that owns a worker set.
#include "dsp/dsp_thread.h"

#include <process.h>

#include <vector>

#include "core/runtime/trace.h"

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
  HANDLE handles[MAXIMUM_WAIT_OBJECTS] = {};
  int job_of[MAXIMUM_WAIT_OBJECTS] = {};
  while (pending) {
    // Done events first: a job that signalled and then ended counts as done.
    int h = 0;
    for (int i = 0; i < count; ++i)
      if (pending & (1u << i)) handles[h] = done[i], job_of[h++] = i;
    const int events = h;
    for (int i = 0; i < count && h < MAXIMUM_WAIT_OBJECTS; ++i)
      if ((pending & (1u << i)) && threads[i]) handles[h] = threads[i], job_of[h++] = i;
    const DWORD r = ::WaitForMultipleObjects(h, handles, FALSE, INFINITE);
    TRACE(r < WAIT_OBJECT_0 + static_cast<DWORD>(h));
    const int k = static_cast<int>(r - WAIT_OBJECT_0);
    const int job = job_of[k];
    if (k >= events) {
      // The thread is gone; its done event may still have been set just before it ended.
      if (::WaitForSingleObject(done[job], 0) != WAIT_OBJECT_0) dead |= 1u << job;
    }
    pending &= ~(1u << job);
  }
  return dead;
}

}  // namespace g_t
