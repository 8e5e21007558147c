// Builds the channel divider's audio engine once in a process of its own, so that tests can watch a fatal
// device failure end the process. Command line: output name, input name. Exit code 0 when the engine
// runs, 1 when a device did not open. UI thread only.
#include <windows.h>
#include <shellapi.h>

#include "ch_div/engine/ch_div.h"
#include "core/base/thread_record.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  TRACE_ENTER();
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND window = ::CreateWindowExW(0, L"STATIC", L"engine probe", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
  ch_div_params_t profile;
  profile.out_samp = 48000;
  profile.bits = 24;
  profile.output = argv[1];
  bool running = false;
  {
    g_t::ch_div_t engine(window, profile, argv[2]);
    running = engine.running;
  }
  ::DestroyWindow(window);
  ::LocalFree(argv);
  return running ? 0 : 1;
}
