// The image viewer's frame timer. The constructor, set_timer, kill_timer and the destructor run on the
// UI thread, main on the timer's own thread.
#include "viewer/view/viewer_timer.h"

#include <mmsystem.h>
#include <process.h>

#include <cstdint>

#include "core/base/trace.h"
#include "core/threads/stack_reserve.h"

namespace g_t {

viewer_timer_t::viewer_timer_t(HWND window) : window(window) {
  TRACE_ENTER();
  TRACE( event.reset( ::CreateEventW( nullptr, FALSE, FALSE, nullptr ) ) );
  TRACE( thread.reset( (HANDLE)::_beginthreadex( nullptr, own_code_stack, proc, this, stack_reservation, nullptr ) ) );
}

viewer_timer_t::~viewer_timer_t() {
  running = false;
  ::SetEvent(event.get());
  ::WaitForSingleObject(thread.get(), INFINITE);
}

void viewer_timer_t::set_timer() {
  armed = true;
  ::SetEvent(event.get());
}

unsigned __stdcall viewer_timer_t::proc(void* self) {
  static_cast<viewer_timer_t*>(self)->main();
  return 0;
}

// The target time moves by exactly one period per tick from the first, so the rate does not drift, and
// after a stall the missed ticks follow back to back until the thread has caught up.
void viewer_timer_t::main() {
  while (running) {
    ::WaitForSingleObject(event.get(), INFINITE);
    if (!running) break;
    if (!armed) continue;
    DWORD t = ::timeGetTime();
    while (running && armed) {
      t += period_ms;
      for (;;) {
        DWORD now = ::timeGetTime();
        int32_t left = static_cast<int32_t>(t - now);
        if (!running || !armed || left <= 0) break;
        ::Sleep(static_cast<DWORD>(left) >> 1);
      }
      if (!running || !armed) break;
      ::PostMessageW(window, WM_TIMER, timer_id, 0);
    }
  }
}

}  // namespace g_t
