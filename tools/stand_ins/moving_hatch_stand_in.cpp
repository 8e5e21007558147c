// Stands in for the overlay process, which needs Windows.Graphics.Capture: a hidden control window
// with the overlay's class and title that logs every message WM_APP to WM_APP+3 it gets and takes or
// refuses the drags it is offered. Arguments (all optional): "refuse" (default: take), "stay" (a taken
// window is not parked), "log=<path>" (default "moving_hatch_stand_in.log" beside it),
// "parent=<process id>" (ends with that process).
// A taken drag parks the window off screen, as the overlay does, and posts WM_APP+1235 to it;
// WM_APP+100 (wParam = the window) from a test ends the drag: WM_APP+1234 goes to the window.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/base/app_name.h"

namespace {

constexpr UINT end_drag_message = WM_APP + 100;

bool g_take = true;
bool g_park = true;
std::wstring g_log;

void log_line(const char* text) {
  HANDLE f = ::CreateFileW(g_log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, 0, nullptr);
  DWORD n = 0;
  ::WriteFile(f, text, static_cast<DWORD>(std::strlen(text)), &n, nullptr);
  ::CloseHandle(f);
}

// "<message - WM_APP> <wParam> <lParam>", both in hex, the lParam as the 32 bits it carries.
void log_message(UINT message, WPARAM wparam, LPARAM lparam) {
  char line[128];
  std::snprintf(line, sizeof line, "%u %llx %08lx\r\n", message - WM_APP, static_cast<unsigned long long>(wparam),
                static_cast<unsigned long>(static_cast<DWORD>(lparam)));
  log_line(line);
}

LRESULT CALLBACK control_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND target = reinterpret_cast<HWND>(wparam);
  switch (message) {
    case WM_APP:
    case WM_APP + 1:
    case WM_APP + 3:
      log_message(message, wparam, lparam);
      return 0;
    case WM_APP + 2:
      log_message(message, wparam, lparam);
      if (!g_take) return 0;
      if (g_park) ::SetWindowPos(target, nullptr, -20000, -20000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::PostMessageW(target, WM_APP + 1235, 0, 0);
      return 1;
    case end_drag_message:
      log_message(message, wparam, lparam);
      ::PostMessageW(target, WM_APP + 1234, 0, 0);
      return 0;
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  g_log = g_t::without_long_prefix(g_t::get_module_dir()) + L"moving_hatch_stand_in.log";
  HANDLE parent = nullptr;
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"refuse") g_take = false;
    else if (arg == L"stay") g_park = false;
    else if (arg.compare(0, 4, L"log=") == 0) g_log = arg.substr(4);
    else if (arg.compare(0, 7, L"parent=") == 0)
      parent = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::wcstoul(arg.c_str() + 7, nullptr, 10)));
  }
  ::LocalFree(argv);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = control_proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"velkin_player_moving_hatch_t";
  ::RegisterClassW(&wc);
  HWND window = ::CreateWindowW(wc.lpszClassName, L"velkin_player_moving_hatch", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  log_line("start\r\n");
  for (;;) {
    DWORD r = ::MsgWaitForMultipleObjects(parent ? 1 : 0, &parent, FALSE, INFINITE, QS_ALLINPUT);
    if (parent && r == WAIT_OBJECT_0) return 0;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      ::DispatchMessageW(&msg);
    }
  }
}
