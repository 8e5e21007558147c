// Pooled threads of a child process: a worker is reused once its function has returned. pool_run
// is called from any thread; each worker thread runs one function at a time.
#include <objbase.h>

#include <list>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace g_t {
namespace {

struct pool_worker_t {
  std::atomic<LONG> busy{1};  // 0 = idle
  handle_t thread;
  handle_t event;  // auto-reset: a new function is waiting
  std::atomic<LONG> running{1};
  std::function<void()> fn;
};

struct pool_t {
  CRITICAL_SECTION cs;
  std::list<pool_worker_t*> workers;
  pool_t() { ::InitializeCriticalSection(&cs); }
};

// Never destroyed: the watchdog's worker loops for the life of the process.
pool_t& pool() {
  static pool_t* p = new pool_t;
  return *p;
}

DWORD WINAPI worker_main(void* param) {
  auto* w = static_cast<pool_worker_t*>(param);
  ::CoInitialize(nullptr);
  for (;;) {
    ::WaitForSingleObject(w->event.get(), INFINITE);
    if (!w->running) break;
    w->fn();
    w->fn = nullptr;
    --w->busy;
  }
  ::CoUninitialize();
  return 0;
}

}  // namespace

void pool_run(std::function<void()> fn) {
  TRACE_ENTER();
  pool_t& p = pool();
  lock_t guard(&p.cs);
  pool_worker_t* worker = nullptr;
  for (pool_worker_t* w : p.workers) {
    LONG idle = 0;
    if (w->busy.compare_exchange_strong(idle, 1)) {
      worker = w;
      break;
    }
  }
  if (!worker) {
    worker = new pool_worker_t;
    TRACE(worker->event.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr)));
    TRACE(worker->thread.reset(::CreateThread(nullptr, 0, worker_main, worker, 0, nullptr)));
    p.workers.push_back(worker);
  }
  worker->fn = std::move(fn);
  ::SetEvent(worker->event.get());
}

}  // namespace g_t
