// The time limit shared by the viewer's openings and folder walks. The test runs on the pool threads
// of an async operation's blocking calls or on its fiber; outside an operation it is fatal.
#pragma once
#include <windows.h>

namespace g_t {

// Now plus the viewer time-out, as a timeGetTime value.
DWORD viewer_deadline();
// True when timeGetTime is past `deadline` (signed difference: the counter wraps), else the running
// operation's cancel flag.
bool is_deadline_or_cancel(DWORD deadline);

}  // namespace g_t
