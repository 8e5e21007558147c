// The overlay process (velkin_player_moving_hatch, and its test twin): a single instance that moves the
// owners' windows translucently until neither owner wants it. Main thread = UI thread.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <cstdlib>

#include "core/base/trace.h"
#include "helpers/overlay/hatch_overlay.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/overlay_exit.h"

namespace {

// The helper programs write no log: a failed check ends the overlay quietly, with no window.
[[noreturn]] void overlay_fatal(const char*, const char*) { std::abort(); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace g_t;
  set_fatal_handler(overlay_fatal);
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, overlay::mutex_name);
  if (::GetLastError() == ERROR_ALREADY_EXISTS) quick_exit_process(0);
  set_overlay_mutex(mutex);
  // Multithreaded, so frames can be handed over on the capture's own threads; the single-threaded
  // initialisation after it fails by design and changes nothing.
  TRACE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  ::CoInitialize(nullptr);
  ::OleInitialize(nullptr);
  ::InitCommonControls();
  hatch_overlay_t::inst();
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
