// The thread pool: job records and pool threads are reused; run() is called from any thread, entry()
// is the body of every pool thread.
#include "core/threads/thread_pool.h"

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <process.h>

#include <algorithm>
#include <exception>

#include "core/base/cs.h"
#include "core/threads/runtime_error_box.h"
#include "core/base/trace.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

void wait_all(const HANDLE* handles, size_t count) {
  while (count > 0) {
    DWORD n = static_cast<DWORD>(std::min<size_t>(count, MAXIMUM_WAIT_OBJECTS));
    ::WaitForMultipleObjects(n, handles, TRUE, INFINITE);
    handles += n;
    count -= n;
  }
}

void thread_pool_t::thread_t::release() {
  if (refs.fetch_sub(1) == 1) delete this;  // the handle wrapper closes finish_event
}

thread_pool_t& thread_pool_t::inst() {
  static thread_pool_t pool(false);
  return pool;
}

thread_pool_t::thread_pool_t(bool com_mta) : com_mta(com_mta) { ::InitializeCriticalSection(&cs); }

thread_pool_t::~thread_pool_t() {
  TRACE_ENTER();
  lock_t guard(lock);
  while (!natives.empty()) {
    native_thread_t* t = natives.front();
    natives.pop_front();
    t->running = false;
    ::SetEvent(t->event_.get());
    guard.reset();
    ::WaitForSingleObject(t->handle.get(), INFINITE);
    delete t;
    guard.reset(lock);
  }
  for (thread_t* job : jobs) job->release();
  jobs.clear();
  guard.reset();
  ::DeleteCriticalSection(&cs);
}

thread_pool_t::thread_t* thread_pool_t::run(void (*fn)(void*), void* arg) {
  TRACE_ENTER();
  lock_t guard(lock);

  thread_t* t = nullptr;
  for (thread_t* job : jobs) {
    if (job->refs == 1) {
      t = job;
      break;
    }
  }
  if (t) {
    t->fn = fn;
    t->arg = arg;
    t->refs += 2;
    ::ResetEvent(t->finish_event.get());
  } else {
    t = new thread_t;
    t->pool = this;
    t->fn = fn;
    t->arg = arg;
    TRACE( t->finish_event.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) ) );
    jobs.push_back(t);
  }

  native_thread_t* native = nullptr;
  for (native_thread_t* n : natives) {
    LONG idle = 0;
    if (n->busy.compare_exchange_strong(idle, 1)) {
      native = n;
      break;
    }
  }
  if (!native) {
    native = new native_thread_t;
    native->pool = this;
    native_thread_t* t = native;  // the names the fatal texts speak of
    TRACE( t->event_.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) ) );
    TRACE( t->handle.reset( (HANDLE)::_beginthreadex( nullptr, system_call_stack, entry, t, stack_reservation,
                                                      (unsigned int *)&t->id ) ) );
    natives.push_back(native);
  }

  native->job = t;
  ::SetEvent(native->event_.get());
  return t;
}

namespace {
struct function_holder_t {
  std::function<void()> fn;
};

// A job that throws must neither end the process nor lose its pool thread or its waiters.
void run_guarded(void (*fn)(void*), void* arg) {
  try {
    fn(arg);
  } catch (const std::exception& e) {
    show_runtime_error(e.what());
  } catch (...) {
    show_runtime_error("unknown exception");
  }
}
}  // namespace

thread_pool_t::thread_t* thread_pool_t::run(std::function<void()> fn) {
  return run(function_proc, new function_holder_t{std::move(fn)});
}

void thread_pool_t::run_and_wait(std::function<void()> fn) {
  TRACE_ENTER();
  TRACE(!cs_t::is_held());
  thread_t* job = run(std::move(fn));
  ::WaitForSingleObject(job->finish_event.get(), INFINITE);
  job->release();
}

void thread_pool_t::function_proc(void* p) {
  struct free_t {
    function_holder_t* h;
    ~free_t() { delete h; }
  } holder{static_cast<function_holder_t*>(p)};
  holder.h->fn();  // an empty function throws std::bad_function_call
}

unsigned __stdcall thread_pool_t::entry(void* p) {
  auto* self = static_cast<native_thread_t*>(p);
  thread_pool_t* pool = self->pool;
  HRESULT com = pool->com_mta ? ::CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE)
                              : ::CoInitialize(nullptr);
  HRESULT ole = ::OleInitialize(nullptr);
  ::InitCommonControls();

  // The job is looked at before every wait: a stop request that arrives while a job is handed over
  // coalesces with that job's wake-up and must not leave the thread waiting for ever.
  for (;;) {
    thread_t* job;
    {
      lock_t guard(pool->lock);
      job = self->job;
    }
    if (!job) {
      if (!self->running) break;
      ::WaitForSingleObject(self->event_.get(), INFINITE);
      continue;
    }
    run_guarded(job->fn, job->arg);

    lock_t guard(pool->lock);
    ::SetEvent(job->finish_event.get());
    self->job = nullptr;
    job->release();
    --self->busy;
  }

  leave_thread();  // the shell objects this thread made go before it leaves COM
  if (SUCCEEDED(ole)) ::OleUninitialize();
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}

}  // namespace g_t
