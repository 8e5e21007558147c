// Keeps a Wine session's desktop open for a whole test run. Wine starts its desktop process when the
// first program of a session needs the desktop, and that process inherits the starting program's
// output pipes; it ends about a second after the last other program of the desktop. Started first and
// with no output of its own, this program is that first program and stays while the tests run: no
// test's output is then held open by the desktop (ctest waits for a test's output to close, which made
// a test that happened to start the desktop run into its time limit while other tests kept it busy),
// and tests no longer wait for the desktop to close and start again between them.
//   desktop_keeper.exe <ready file>   creates the file once the desktop is there, then waits to be ended
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd_line, int) {
  // A message-only window attaches this thread to the desktop without showing anything on it.
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!window || !::GetDesktopWindow()) return 1;
  HANDLE ready = ::CreateFileW(cmd_line, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 1;
  ::CloseHandle(ready);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 0;
}
