// Fails a fatal check on a worker thread, two functions deep, so tests can watch the whole fatal path.
#include <windows.h>

#include <thread>

#include "core/base/trace.h"

namespace {

bool probe_condition() { return ::GetTickCount() == 0xFFFFFFFF && ::GetCurrentThreadId() == 0; }

void failing_check() {
  TRACE_ENTER();
  TRACE(probe_condition());
}

void worker_body() {
  TRACE_ENTER();
  failing_check();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TRACE_ENTER();
  std::thread(worker_body).join();
  return 0;
}
