// The request watchdog: armed and finished by the thread that serves requests, watched by a pooled
// thread.
#include <windows.h>
#include <mmsystem.h>

#include "core/child/child_process.h"

namespace g_t {

watchdog_t::watchdog_t(std::function<void()> on_expired) : on_expired_(std::move(on_expired)) {
  pool_run([this] { run(); });
}

int32_t watchdog_t::arm(uint32_t timeout_ms) {
  // Deadline and number first: the watching thread trusts them once the flag is clear.
  deadline_ = ::timeGetTime() + timeout_ms;
  int32_t seq = ++seq_;
  disarmed_ = false;
  return seq;
}

void watchdog_t::finish(int32_t seq) {
  if (seq_ == seq) disarmed_ = true;
}

void watchdog_t::run() {
  for (;;) {
    if (!disarmed_ && is_past(deadline_, ::timeGetTime())) {
      int32_t seq = seq_;
      on_expired_();
      finish(seq);  // a handler that returns is called once per late request
      continue;
    }
    ::Sleep(poll_ms);
  }
}

}  // namespace g_t
