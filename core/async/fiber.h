// The fiber of an async operation and the switches between fibers of the UI thread. UI thread, except
// the fields a pool thread touches while it runs the operation's blocking call (marked below).
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

#include "core/base/thread_record.h"

namespace g_t {

// The C++ runtime's per-thread exception state (exceptions being handled, exceptions in flight).
// Each fiber keeps its own, so an operation that suspends inside a catch block cannot disturb the
// handlers of another.
struct eh_state_t {
  void* caught = nullptr;
  unsigned int uncaught = 0;
};

struct fiber_t {
  LPVOID fiber = nullptr;   // the system fiber; none for the object that stands for the thread itself
  bool is_thread = false;

  bool in_use = false;      // an operation owns the fiber
  bool admitted = false;    // the operation passed the admission rule
  bool finished = false;    // body and barrier done
  std::atomic<bool> cancel{false};  // cancelled, or its blocking call failed (pool thread too)
  bool waiting = false;     // suspended in a barrier
  bool do_barrier = false;  // reached its barrier; further barriers return at once

  LPVOID return_fiber = nullptr;  // the system fiber that last switched into this one

  uint32_t kind = 0;
  int priority = 0;
  bool sync = false;
  // Main windows the operation has worked for (bit per window index); all ones = all windows.
  uint32_t window_mask = 0;
  int group = 0;

  std::exception_ptr exception;      // failure of the last blocking call (pool thread too)
  std::atomic<bool> in_wait{false};  // a blocking call runs on a pool thread (pool thread too)
  std::atomic<bool> resume_due{false};  // the pool thread has asked for the resumption

  fiber_t* next = nullptr;  // the chain: prev points towards the head, which runs first
  fiber_t* prev = nullptr;

  std::function<void()> body;
  fiber_context_t context;  // the thread state while the fiber is switched out
  eh_state_t eh_state;

  std::function<void()> wait_call;
  int wait_wid = MAX_WINDOW;

  // One pass of the fiber procedure: body, chain clean-up, then back to `return_fiber`.
  void run_once();
};

// The running operation's fiber, or the object that stands for the UI thread itself.
fiber_t* current_fiber();
// Runs `f` until it switches back; the thread's state is exchanged with f's around the switch.
void switch_to_fiber(fiber_t* f);
// Switches to the running fiber's `return_fiber` (when set).
void yield();
// Releases a chain whose members have all reached their barriers, head first.
void resume_chain(fiber_t* head);
// Takes the fiber out of its chain, joining its neighbours.
void leave_chain_of(fiber_t* f);

// Count of threads that are currently switched into a fiber (read by the progress window's thread).
long fibers_running_count();

// The fiber list: every fiber ever made, in creation order (guarded by the program-wide lock).
size_t fiber_count();
fiber_t* fiber_at(size_t i);
bool is_known_fiber(const void* p);
fiber_t* take_free_fiber();  // a free fiber (made when none is free), marked in_use
int next_group();

}  // namespace g_t
