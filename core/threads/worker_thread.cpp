// Worker thread base: construction and wait() on the owner's thread, proc() on the worker itself.
#include "core/threads/worker_thread.h"

#include <process.h>

#include <exception>

#include "core/threads/com_wait.h"
#include "core/threads/runtime_error_box.h"
#include "core/threads/thread_pool.h"
#include "core/base/trace.h"
#include "core/threads/work_mgr.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

worker_thread_t::worker_thread_t(int work_id) : work_id(work_id), seq(work_mgr_t::inst().get_seq(work_id)) {
  TRACE_ENTER();
  TRACE( event_.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) ) );
  TRACE( handle.reset( (HANDLE)::_beginthreadex( nullptr, system_call_stack, proc, this, CREATE_SUSPENDED | stack_reservation,
                                                 (unsigned *)&id ) ) );
}

worker_thread_t::~worker_thread_t() { wait(); }

void worker_thread_t::wait() {
  running = false;
  suspended = true;
  ::SetEvent(event_.get());
  ::ResumeThread(handle.get());  // it may still be suspended as it was created
  // The thread may sit in a call into this thread's apartment: serve it while waiting.
  while (!wait_dispatching_com(handle.get(), 100)) ::SetEvent(event_.get());
}

void worker_thread_t::update_seq() { seq = work_mgr_t::inst().get_seq(work_id); }

void worker_thread_t::set_seq() {
  g_work_seq = seq;
  aborted = false;
}

void worker_thread_t::release() { thread_pool_t::inst().run(delete_proc, this)->release(); }

void worker_thread_t::delete_proc(void* p) { delete static_cast<worker_thread_t*>(p); }

unsigned __stdcall worker_thread_t::proc(void* p) {
  auto* self = static_cast<worker_thread_t*>(p);
  g_worker = self;
  g_work_id = self->work_id;
  try {
    self->main();
  } catch (const std::exception& e) {
    show_runtime_error(e.what());
  }
  return 0;
}

}  // namespace g_t
