// Starting async operations, admission, blocking calls on pool threads, barriers and cancellation.
// UI thread, except the blocking-call procedure, which runs on a pool thread.
#include "core/async/a_sync.h"

#include <utility>

#include "core/async/message_loop.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/threads/thread_pool.h"

namespace g_t {

namespace {

std::function<void(int, fiber_t*, bool)>& progress_link() {
  static std::function<void(int, fiber_t*, bool)> link;
  return link;
}

uint32_t window_bits(int wid) { return wid >= MAX_WINDOW ? 0xFFFFFFFFu : (1u << wid); }

// Refused while another admitted operation of a different kind runs, or while any other runs and
// this one is exclusive. Members of the operation's own chain never refuse it: a nested operation
// waiting for the operation it runs ahead of would wait for ever.
bool admit(fiber_t* f) {
  lock_t lock(cs_t::inst());
  if (!f->cancel) {
    for (size_t i = 0, n = fiber_count(); i < n; ++i) {
      fiber_t* o = fiber_at(i);
      if (o == f || !o->in_use || !o->admitted || o->group == f->group) continue;
      if (o->kind != f->kind || f->kind == exclusive_kind) return false;
    }
  }
  f->admitted = true;
  return true;
}

// After a resumption: the call's failure, or cancel_t for a cancelled operation.
void throw_if_cancelled(fiber_t* f) {
  if (!f->cancel) return;
  f->cancel = false;
  if (std::exception_ptr e = std::exchange(f->exception, nullptr)) std::rethrow_exception(e);
  throw cancel_t();
}

std::atomic<HWND> g_scheduler_window{nullptr};  // read by pool threads

HWND scheduler_window() {
  HWND window = g_scheduler_window.load();
  TRACE(window != nullptr);
  return window;
}

// Runs on one of the program's pool threads, whose COM and OLE are initialised, so that blocking
// calls may use shell interfaces.
void blocking_call_proc(void* param) {
  auto* f = static_cast<fiber_t*>(param);
  thread_record_t& r = this_thread();
  int saved_wid = r.wid;
  fiber_t* saved_fiber = r.fiber;
  r.wid = f->wait_wid;
  r.fiber = f;
  try {
    f->wait_call();
  } catch (...) {
    // A call of an operation cancelled meanwhile ends in cancel_t, whatever it threw.
    if (!f->cancel) {
      f->exception = std::current_exception();
      f->cancel = true;
    }
  }
  r.fiber = saved_fiber;
  r.wid = saved_wid;
  f->in_wait = false;
  f->resume_due = true;
  HWND target = g_scheduler_window.load();
  TRACE(::PostMessageW(target, resume_fiber_message, 0, reinterpret_cast<LPARAM>(f)));
  TRACE(::PostMessageW(target, resume_chains_message, 0, 0));
}

}  // namespace

void set_scheduler_window(HWND window) { g_scheduler_window = window; }

void set_progress_link(std::function<void(int, fiber_t*, bool)> link) { progress_link() = std::move(link); }

void link_progress(int wid, fiber_t* f, bool attach) {
  if (wid >= 0 && wid < MAX_WINDOW && progress_link()) progress_link()(wid, f, attach);
}

void a_sync::operator<<(std::function<void()> body) const {
  TRACE_ENTER();
  fiber_t* f = take_free_fiber();
  f->cancel = false;
  f->next = f->prev = nullptr;
  f->exception = nullptr;
  f->admitted = f->finished = f->waiting = f->do_barrier = false;
  f->body = std::move(body);
  f->kind = kind;
  f->priority = priority;
  f->sync = sync;
  f->window_mask = window_bits(g_wid);
  f->context.save_from(this_thread());
  f->eh_state = eh_state_t{};

  if (fiber_t* ff = g_fiber) {
    TRACE(!ff->do_barrier);
    f->group = ff->group;
    f->kind = ff->kind;
    f->sync = ff->sync;
    f->priority = ff->priority;
    f->window_mask |= ff->window_mask;
    f->prev = ff->prev;
    f->next = ff;
    if (ff->prev) ff->prev->next = f;
    ff->prev = f;
  } else {
    f->group = next_group();
  }

  if (!admit(f)) {
    fiber_t* saved = g_fiber;
    g_fiber = nullptr;
    message_loop([f] { return admit(f); });
    g_fiber = saved;
    // The wait ended by WM_QUIT: the program is closing, so the operation is dropped rather than run
    // beside the ones it must not overlap.
    if (!f->admitted) {
      f->cancel = true;
      f->admitted = true;
    }
  }
  switch_to_fiber(f);
}

void a_wait(std::function<void()> call) {
  TRACE_ENTER();
  fiber_t* f = g_fiber;
  if (!::IsThreadAFiber() || !f || f->sync) {
    call();
    return;
  }
  int wid = g_wid;
  link_progress(wid, f, true);
  if (!cancel_other_a_sync(f->kind, f->priority)) {
    link_progress(wid, f, false);
    throw cancel_t();
  }
  f->wait_call = std::move(call);
  f->wait_wid = wid;
  f->cancel = false;
  f->resume_due = false;
  f->in_wait = true;
  scheduler_window();  // fatal before the application window exists
  thread_pool_t::inst().run(blocking_call_proc, f)->release();  // nobody waits for the job itself
  yield();
  f->wait_call = nullptr;
  throw_if_cancelled(f);
}

void barrier() {
  TRACE_ENTER();
  TRACE(::IsThreadAFiber());
  TRACE(g_fiber);
  fiber_t* self = g_fiber;
  if (self->sync || self->do_barrier) return;
  if (!self->cancel && !cancel_other_a_sync(self->kind, 0)) throw cancel_t();
  self->do_barrier = true;
  if (!self->prev && !self->next) return;
  self->waiting = true;
  fiber_t* head = self;
  while (head->prev) head = head->prev;
  bool all_there = true;
  for (fiber_t* f = head; f; f = f->next) {
    TRACE(f->fiber);
    if (!f->waiting && !f->finished) all_there = false;
  }
  if (all_there) TRACE(::PostMessageW(scheduler_window(), resume_chains_message, 0, 0));
  yield();
  self->waiting = false;
  throw_if_cancelled(self);
}

void reset_barrier() {
  TRACE_ENTER();
  TRACE(::IsThreadAFiber());
  TRACE(g_fiber);
  fiber_t* self = g_fiber;
  self->waiting = false;
  self->do_barrier = false;
  leave_chain_of(self);
}

bool cancel_other_a_sync(uint32_t kind_mask, int priority) {
  TRACE_ENTER();
  fiber_t* caller = g_fiber;
  int group = caller ? caller->group : 0;  // groups start at 1
  uint32_t windows = window_bits(g_wid);
  lock_t lock(cs_t::inst());
  auto concerned = [&](fiber_t* f) {
    return f->in_use && f->group != group && (f->kind & kind_mask) && (f->window_mask & windows);
  };
  size_t n = fiber_count();
  if (!(kind_mask & exclusive_kind)) {
    for (size_t i = 0; i < n; ++i) {
      fiber_t* f = fiber_at(i);
      if (concerned(f) && priority < f->priority) return false;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    fiber_t* f = fiber_at(i);
    if (!concerned(f) || f->priority > priority) continue;
    f->cancel = true;
    int highest = 31 - __builtin_clz(f->window_mask);
    for (int w = 0; w < MAX_WINDOW && w <= highest; ++w) link_progress(w, f, false);
  }
  return true;
}

void cancel_a_sync() {
  TRACE_ENTER();
  TRACE(::IsThreadAFiber());
  TRACE(g_fiber);
  throw cancel_t();
}

void failed_a_sync() {
  TRACE_ENTER();
  TRACE(::IsThreadAFiber());
  TRACE(g_fiber);
  throw failed_t();
}

void failed_a_wait() {
  TRACE_ENTER();
  TRACE(!::IsThreadAFiber());
  TRACE(g_fiber);
  throw failed_t();
}

bool is_cancel_a_wait() {
  TRACE(g_fiber);
  return g_fiber->cancel;
}

void on_resume_fiber_message(LPARAM lp) {
  TRACE_ENTER();
  void* p = reinterpret_cast<void*>(lp);
  if (!is_known_fiber(p)) return;
  auto* f = static_cast<fiber_t*>(p);
  if (!f->resume_due.exchange(false)) return;
  switch_to_fiber(f);
}

bool on_resume_chains_message() {
  TRACE_ENTER();
  for (size_t i = 0, n = fiber_count(); i < n; ++i)
    if (fiber_at(i)->in_wait) return false;
  for (size_t i = 0; i < fiber_count(); ++i) {
    fiber_t* f = fiber_at(i);
    if (f->in_use && !f->prev) resume_chain(f);
  }
  return true;
}

void side_a_sync(std::function<void()> body) {
  a_sync(1, false) << [body] {
    try {
      body();
    } catch (const failed_t&) {
    }
  };
}

}  // namespace g_t
