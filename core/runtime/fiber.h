// The record of an async operation's fiber as far as the thread state needs it. UI thread.
#pragma once
#include <cstdint>

namespace g_t {

struct fiber_t {
  // Main windows the operation has worked for (bit per window index).
  uint32_t window_mask = 0;
};

}  // namespace g_t
