// Shutdown once: the first caller shuts down while a kill timer bounds how long that may take. Any
// thread.
#include <process.h>

#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace g_t {
namespace {

std::atomic<LONG> shutdown_count{0};

unsigned __stdcall kill_timer_main(void*) {
  ::Sleep(shutdown_kill_ms);
  quick_exit_process(0);
}

}  // namespace

bool begin_shutdown() {
  if (++shutdown_count != 1) return false;
  HANDLE timer = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, kill_timer_main, nullptr, 0, nullptr));
  TRACE(timer != nullptr);
  ::CloseHandle(timer);
  return true;
}

}  // namespace g_t
