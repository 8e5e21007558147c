// The program-wide count of transfers still running (shell file operations on the pool, asynchronous
// data transfers): a main window does not close the last window while it is not 0. Any thread.
#pragma once
#include <windows.h>

#include <atomic>

namespace g_t {

extern std::atomic<LONG> async_count;

}  // namespace g_t
