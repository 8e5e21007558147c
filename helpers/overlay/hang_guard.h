// The overlay's operation watchdog: an operation of the UI thread that may hang (it waits on another
// thread or process) runs under a hang_guard_t; an operation still running 1 ms past its time makes
// the watchdog, on a pooled thread, restart the overlay. UI thread.
#pragma once
#include <cstdint>

#include "core/child/child_process.h"

namespace g_t {

// The process's watchdog: built on first use, which starts its loop on a pooled worker; it calls
// restart_overlay for a late operation.
watchdog_t& overlay_watchdog();

class hang_guard_t {
 public:
  explicit hang_guard_t(uint32_t duration_ms, watchdog_t& watchdog = overlay_watchdog());
  ~hang_guard_t();
  hang_guard_t(const hang_guard_t&) = delete;
  hang_guard_t& operator=(const hang_guard_t&) = delete;

 private:
  watchdog_t& watchdog_;
  uint32_t deadline_;
  int32_t seq_;
  hang_guard_t* outer_;  // the guard of the operation this one runs inside, if any
};

}  // namespace g_t
