// Async operations: straight-line work on fibers of the UI thread whose blocking calls run on pool
// threads. UI thread, except the calls marked for pool threads.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>

#include "core/async/async_errors.h"
#include "core/async/fiber.h"

namespace g_t {

constexpr uint32_t exclusive_kind = 0x80000000u;  // admitted only when no other operation runs

// Scheduler messages to the application window: resume the fiber in lParam / release chains.
constexpr UINT resume_fiber_message = WM_APP + 1000;
constexpr UINT resume_chains_message = WM_APP + 1001;

struct a_sync {
  a_sync(uint32_t kind, bool sync) : kind(kind), priority(0), sync(sync) {}
  // Starts the operation; returns when it first suspends or ends. Started inside another operation
  // it joins that operation's chain ahead of it and takes over its group, kind, sync flag and priority.
  void operator<<(std::function<void()> body) const;

  uint32_t kind;
  int priority;
  bool sync;
};

// Runs a blocking call for the running operation on a thread of thread_pool_t (COM and OLE are
// initialised there, so the call may use shell interfaces) and suspends the operation until it is
// done; rethrows the call's exception, or throws cancel_t when the operation was cancelled. Outside an
// operation, or in a sync one, the call runs here.
void a_wait(std::function<void()> call);

// Starts a side operation in the running operation's chain whose failure stays its own (a tree or an
// address bar following what a pane shows must not keep the pane's work from finishing); meet it with
// barrier().
void side_a_sync(std::function<void()> body);

// Waits until the whole chain has reached its barrier.
void barrier();
// Leaves the chain and clears the barrier state.
void reset_barrier();

// Cancels the operations of other groups whose kind meets `kind_mask`, that work for the thread's
// window (all windows for g_wid 16) and whose priority is not above `priority`; false (and nothing
// cancelled) when one of them has a higher priority. A mask with bit 31 skips that refusal.
bool cancel_other_a_sync(uint32_t kind_mask, int priority);

[[noreturn]] void cancel_a_sync();  // inside an operation
[[noreturn]] void failed_a_sync();  // inside an operation
[[noreturn]] void failed_a_wait();  // inside a blocking call, on its pool thread
bool is_cancel_a_wait();            // the running operation's cancel flag; pool threads poll it

// The window whose procedure calls the two handlers below: the application window registers itself
// when it is created. A blocking call before that is fatal.
void set_scheduler_window(HWND window);

// Handlers of the scheduler messages. The fiber of a resumption must be one whose blocking call
// has asked for it; anything else (a stray message) is ignored. The chain step returns false while a
// blocking call is still in flight.
void on_resume_fiber_message(LPARAM lp);
bool on_resume_chains_message();

// Progress windows of the main windows: attach (true) or detach (false) an operation to the
// progress window of window `wid` (0..15); the link ignores windows that do not exist or are still
// being built. The main windows supply it; nothing happens until then.
void set_progress_link(std::function<void(int wid, fiber_t* f, bool attach)> link);
void link_progress(int wid, fiber_t* f, bool attach);

}  // namespace g_t
