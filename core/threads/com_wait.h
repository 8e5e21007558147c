// Waiting for another thread's end on a thread that may own a single-threaded apartment. Any thread.
#pragma once
#include <windows.h>

namespace g_t {

// Waits up to `ms` for `handle` and tells whether it was signalled. Meanwhile a single-threaded
// apartment's incoming COM calls are dispatched (window messages are not): a thread we wait for may be
// inside a call into an object of this apartment (a shell handler without a threading model lives in
// the UI thread's), which a plain wait would never let end.
bool wait_dispatching_com(HANDLE handle, DWORD ms);

}  // namespace g_t
