// The two ends of the overlay process: the restart after a hang and the end when no owner wants it.
#pragma once
#include <windows.h>

namespace g_t {

// The single-instance mutex, kept by wWinMain; both ends close it before anything else.
void set_overlay_mutex(HANDLE mutex);

// Hang path, on the watchdog thread (or on the UI thread after a failed resize): closes the mutex,
// finishes every move under way without waiting on the UI thread or its lock, starts the overlay's
// program again and ends the process at once with code 0.
[[noreturn]] void restart_overlay();

// No owner left, or a failure while building (UI thread): closes the mutex, completes every ending move
// and ends the process with the runtime's normal exit and code 0.
[[noreturn]] void end_overlay();

}  // namespace g_t
