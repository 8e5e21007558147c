// A process with one hidden top-level window of the class and title given on its command line
// ("<class>|<title>"), that ignores every request to end: it stands for a stranger, or for a renderer
// that hangs, in the player view's tests. Main thread only.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmd_line, int) {
  std::wstring args = cmd_line;
  const size_t bar = args.find(L'|');
  if (bar == std::wstring::npos) return 1;
  const std::wstring window_class = args.substr(0, bar), title = args.substr(bar + 1);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = window_class.c_str();
  if (!::RegisterClassW(&wc)) return 2;
  if (!::CreateWindowExW(0, window_class.c_str(), title.c_str(), WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                         nullptr))
    return 3;
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
