// The process-wide pool of threads that run jobs at once, and waiting for many events; any thread.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>

#include "core/base/handles.h"

namespace g_t {

// Waits without time-out until all `count` handles are signalled, in batches of the 64 handles
// that one WaitForMultipleObjects call accepts.
void wait_all(const HANDLE* handles, size_t count);

struct thread_pool_t {
  // One job record. A new record holds three references: the pool's list, the caller and the pool
  // thread that runs it. A record back at one reference is held by the list alone and free for reuse.
  struct thread_t {
    thread_pool_t* pool = nullptr;
    handle_t finish_event;  // auto-reset; signalled when the function has returned
    std::atomic<LONG> refs{3};
    void (*fn)(void*) = nullptr;
    void* arg = nullptr;

    // Drops one reference; the last one closes the event and frees the record.
    void release();
  };

  // One pool thread.
  struct native_thread_t {
    std::atomic<bool> running{true};
    thread_pool_t* pool = nullptr;
    std::atomic<LONG> busy{1};  // 1 while the thread owns a job
    handle_t handle;
    handle_t event_;  // auto-reset wake-up
    DWORD id = 0;
    thread_t* job = nullptr;  // guarded by the pool's lock
  };

  static thread_pool_t& inst();

  explicit thread_pool_t(bool com_mta);
  ~thread_pool_t();  // ends and joins every pool thread (letting jobs in hand finish first)
  thread_pool_t(const thread_pool_t&) = delete;
  thread_pool_t& operator=(const thread_pool_t&) = delete;

  // Starts fn(arg) on an idle pool thread, or on a new one when none is idle, and returns the job
  // record with one reference for the caller, who may wait on its `finish_event` and must release it.
  thread_t* run(void (*fn)(void*), void* arg);
  // The same for a copy of `fn`; an empty function fails on the pool thread like any throwing job.
  thread_t* run(std::function<void()> fn);
  // Runs `fn` on a pool thread and waits for it without a time limit. Such jobs may take the
  // program-wide lock, so a caller that holds it would wait for ever: that is fatal at once.
  void run_and_wait(std::function<void()> fn);

  static unsigned __stdcall entry(void* native_thread);
  static void function_proc(void* holder);

  CRITICAL_SECTION cs;
  CRITICAL_SECTION* lock = &cs;
  std::list<thread_t*> jobs;        // kept for reuse
  std::list<native_thread_t*> natives;
  bool com_mta;
};

}  // namespace g_t
