// A process with one visible window and nothing else, for tests that need a window of a process that is
// none of theirs. It runs until it is ended; its window's title is its command line.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd_line, int) {
  HWND window = ::CreateWindowExW(0, L"STATIC", cmd_line, WS_POPUP | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr,
                                  nullptr, nullptr);
  if (!window) return 1;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
