// Starting the DSP's worker threads and noticing ended ones; called by the thread that owns a worker set.
#include "dsp/threads/dsp_thread.h"

#include <process.h>

#include "core/base/trace.h"

namespace g_t {

handle_t start_dsp_thread(unsigned(__stdcall* body)(void*), void* arg) {
  handle_t thread(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, body, arg, 0, nullptr)));
  TRACE(thread.valid());
  ::SetThreadPriority(thread.get(), THREAD_PRIORITY_TIME_CRITICAL);
  return thread;
}

bool thread_ended(HANDLE thread) { return thread && ::WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

void wait_until_started(const std::atomic<int32_t>& started, int32_t count, sleeper_t& waker,
                        const HANDLE* threads) {
  const auto all = [&] { return started.load() >= count; };
  while (!all()) {
    waker.sleep(join_check_ms, all);
    for (int32_t i = 0; i < count && !all(); ++i)
      if (thread_ended(threads[i])) return;
  }
}

}  // namespace g_t
