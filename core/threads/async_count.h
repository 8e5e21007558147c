// The program-wide count of transfers still running: shell file operations handed to the pool and the
// asynchronous transfers of the drag-and-drop data objects. The last main window does not close while
// it is not 0. Any thread; changed only by atomic increments and decrements.
#pragma once
#include <atomic>
#include <cstdint>

namespace g_t {

inline std::atomic<int32_t> async_count{0};

}  // namespace g_t
