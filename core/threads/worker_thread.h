// Base of every loader thread: created suspended, sleeps on an event, stopped and joined by wait().
// The owner (usually the UI thread) constructs, wakes and waits; the body runs on the thread itself.
#pragma once
#include <windows.h>

#include <atomic>

#include "core/base/handles.h"

namespace g_t {

struct worker_thread_t {
  // Creates the event and the thread, suspended. The derived constructor completes its own fields,
  // sets the priority its class needs and resumes `handle`, so the body never sees a half-built object.
  explicit worker_thread_t(int work_id);
  // Derived destructors call wait() first themselves, before their own members go.
  virtual ~worker_thread_t();
  worker_thread_t(const worker_thread_t&) = delete;
  worker_thread_t& operator=(const worker_thread_t&) = delete;

  // The body: returns once it finds `running` false. It checks `running` before every wait on
  // `event_`, `suspended` after every wake-up, and calls set_seq() at the start of each piece of work.
  virtual void main() = 0;

  // Stops the thread and waits for its end, signalling `event_` again every 100 ms; incoming COM calls of
  // the caller's single-threaded apartment are served meanwhile (the thread may be inside one). Later
  // calls return as soon as the thread has ended.
  void wait();
  // Re-reads the work id's sequence number; owners call it just before they wake the thread for new work.
  void update_seq();
  // Makes `seq` the sequence of the work in hand (g_work_seq) and clears `aborted`.
  void set_seq();
  // Hands waiting and freeing to a pool thread; the owner forgets the pointer.
  void release();

  static void delete_proc(void* p);
  static unsigned __stdcall proc(void* p);

  std::atomic<bool> running{true};
  std::atomic<bool> suspended{false};
  std::atomic<bool> busy{false};
  std::atomic<bool> aborted{false};  // set when a plug-in host request of this thread was refused or abandoned
  const int work_id;                 // 0: no work id, the work is never stale
  std::atomic<int> seq;
  handle_t handle;
  handle_t event_;  // auto-reset
  DWORD id = 0;
};

}  // namespace g_t
