// The WASAPI renderer process: flushes denormals, raises itself to the real-time class, watches the main
// program every 100 ms on a pooled thread and runs the renderer's window until the process is ended.
// Main thread.
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"
#include "playback/renderer/renderer.h"

namespace {

constexpr DWORD liveness_poll_ms = 100;

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  g_t::install_child_fatal_handler();
  // The render and pump threads sleep 5 and 10 ms at a time; since Windows 10 2004 the timer resolution
  // is each process's own, and at the default 15.6 ms those sleeps last a whole tick. The system drops
  // the request when the process ends, also at the quick exits.
  ::timeBeginPeriod(1);
  g_t::flush_denormals();
  ::CoInitialize(nullptr);
  // The system may refuse the real-time class (Wine does without privileges): the renderer plays on.
  ::SetPriorityClass(::GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
  g_t::pool_run([] {
    for (;;) {
      if (!g_t::is_app_alive()) g_t::quick_exit_process(0);
      ::Sleep(liveness_poll_ms);
    }
  });
  // Never destroyed: every end of this process is a quick exit.
  new g_t::renderer_t(g_t::get_app_name());
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::CoUninitialize();
  ::timeEndPeriod(1);
  return 0;
}
