// Starting the DSP's worker threads and noticing ended ones; called by the thread that owns a worker set.
#include "dsp/dsp_thread.h"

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

}  // namespace g_t
