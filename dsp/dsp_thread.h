// Starting the DSP's time-critical worker threads and joining their jobs with a way out when a worker has
// ended; called by the thread that owns a worker set.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/base/handles.h"

namespace g_t {

// Starts `body(arg)` at once on a thread of its own (default stack, time-critical priority, no affinity).
handle_t start_dsp_thread(unsigned(__stdcall* body)(void*), void* arg);

// An auto-reset event, initially not signalled.
handle_t make_auto_event();

// How often a join that is still waiting looks for workers that have ended.
constexpr DWORD join_check_ms = 50;

// Waits until each of `count` jobs (at most 32) has signalled its done event or its thread has ended, whichever comes
// first. A thread that has ended can never signal, so waiting on its event alone would block the caller for
// good. Returns a bit set of the jobs whose thread ended without signalling. `threads[i]` may be null for a
// job that has no thread to watch.
uint32_t wait_jobs(const HANDLE* done, const HANDLE* threads, int count);

// True once the thread has ended.
bool thread_ended(HANDLE thread);

}  // namespace g_t
