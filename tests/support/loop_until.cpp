// The thread's message loop run until a condition holds or for a time. Test (UI) thread.
#include "tests/support/loop_until.h"

#include "core/async/message_loop.h"

namespace g_t::test {

bool loop_until(const std::function<bool()>& done, DWORD ms) {
  if (done()) return true;
  const DWORD start = ::GetTickCount();
  UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
  bool timed_out = false;
  message_loop([&] {
    if (done()) return true;
    timed_out = ::GetTickCount() - start > ms;
    return timed_out;
  });
  ::KillTimer(nullptr, timer);
  return !timed_out;
}

void loop_for(DWORD ms) {
  const DWORD start = ::GetTickCount();
  loop_until([start, ms] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}

}  // namespace g_t::test
