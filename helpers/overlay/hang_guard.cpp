// The overlay's operation watchdog; see hang_guard.h. Guards are made and ended on the UI thread.
#include "helpers/overlay/hang_guard.h"

#include <windows.h>
#include <mmsystem.h>

#include "helpers/overlay/overlay_exit.h"

namespace g_t {
namespace {

// The innermost guard of the thread. A guarded operation can run inside another: while the UI thread
// waits in a cross-thread send, messages sent to it are handled, and they take guards of their own.
thread_local hang_guard_t* innermost = nullptr;

}  // namespace

watchdog_t& overlay_watchdog() {
  static watchdog_t* watchdog = new watchdog_t([] { restart_overlay(); });  // lives as long as the process
  return *watchdog;
}

hang_guard_t::hang_guard_t(uint32_t duration_ms, watchdog_t& watchdog)
    : watchdog_(watchdog), deadline_(::timeGetTime() + duration_ms), outer_(innermost) {
  seq_ = watchdog_.arm(duration_ms);
  innermost = this;
}

hang_guard_t::~hang_guard_t() {
  innermost = outer_;
  if (!outer_) {
    watchdog_.finish(seq_);
    return;
  }
  // The watchdog holds one deadline: the enclosing operation takes it back with the time it has left
  // (none when it is late already), so ending an inner operation does not leave the outer unguarded.
  int32_t left = static_cast<int32_t>(outer_->deadline_ - ::timeGetTime());
  outer_->seq_ = outer_->watchdog_.arm(left > 0 ? static_cast<uint32_t>(left) : 0);
}

}  // namespace g_t
