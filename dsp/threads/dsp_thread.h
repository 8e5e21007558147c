// Starting the DSP's time-critical worker threads and noticing when one has ended; called by the thread
// that owns a worker set.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "core/base/handles.h"
#include "dsp/threads/sleeper.h"

namespace g_t {

// Starts `body(arg)` at once on a thread of its own (default stack, time-critical priority, no affinity).
handle_t start_dsp_thread(unsigned(__stdcall* body)(void*), void* arg);

// How often a join that is still waiting looks for workers that have ended. A thread that has ended can
// never finish its job, so waiting for the job alone would block the caller for good.
constexpr DWORD join_check_ms = 50;

// The longest a waiting thread spins before it sleeps, when the process may use more than one processor:
// a forking thread while its workers finish a block's jobs, an idle worker to catch the next fork of
// back-to-back blocks without being woken.
constexpr double join_spin_limit = 200e-6;
constexpr double worker_spin_limit = 200e-6;
// The longest a thread of a staged run spins for the first stage's last jobs, which other threads are
// running: short, since a spinning thread may keep the one it waits for from a processor.
constexpr double stage_spin_limit = 50e-6;

// True once the thread has ended.
bool thread_ended(HANDLE thread);

// Waits until `started` reaches `count` (each thread raises it once it runs its loop and wakes `waker`,
// bound to the calling thread, when it is the last) or one of the threads has ended. A worker set
// returns from its constructor only then: a thread still starting may hold locks of the process (its
// heap, the loader's), which it would keep for good if it were terminated then.
void wait_until_started(const std::atomic<int32_t>& started, int32_t count, sleeper_t& waker,
                        const HANDLE* threads);

}  // namespace g_t
