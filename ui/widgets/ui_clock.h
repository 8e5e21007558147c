// The clock that the toolkit's repeat and fade steps read (milliseconds, as timeGetTime counts them).
// Tests put a clock of their own in its place. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

extern DWORD (*g_ui_clock)();

inline DWORD ui_now() { return g_ui_clock(); }

}  // namespace g_t
