// Misuses the async-operation primitives in the way its argument names, so that a test can read the
// fatal report: 1 cancel outside an operation, 2 a pool-thread failure raised on a fiber, 3 the
// cancel poll outside a blocking call, 4 an operation started after its caller's barrier,
// 5 an exception escaping a body that has passed its barrier.
#include <windows.h>

#include <cwchar>
#include <stdexcept>

#include "core/async/a_sync.h"
#include "core/app/app_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR args, int) {
  g_t::app_window_t::inst();
  switch (std::wcstol(args, nullptr, 10)) {
    case 1: g_t::cancel_a_sync();
    case 2: g_t::a_sync(1, false) << [] { g_t::failed_a_wait(); }; break;
    case 3: g_t::is_cancel_a_wait(); break;
    case 4:
      g_t::a_sync(1, false) << [] {
        g_t::barrier();
        g_t::a_sync(1, false) << [] {};
      };
      break;
    case 5:
      g_t::a_sync(1, false) << [] {
        g_t::barrier();
        throw std::runtime_error("after the barrier");
      };
      break;
  }
  return 0;
}
