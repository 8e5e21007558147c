// A program that is not the renderer, for the tests of the renderer connection: it opens the named pipe of
// its first argument before the renderer can, sets the named event of its second argument once it holds
// the pipe, and keeps it until the server closes it (or 30 s pass). Main thread.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  for (int i = 0; i < 500 && pipe == INVALID_HANDLE_VALUE; ++i) {
    pipe = ::CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) ::Sleep(10);
  }
  if (pipe == INVALID_HANDLE_VALUE) return 1;
  if (HANDLE held = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2])) {
    ::SetEvent(held);
    ::CloseHandle(held);
  }
  // A read ends when the server breaks the pipe; this thread bounds a server that never does.
  HANDLE bound = ::CreateThread(nullptr, 0, [](void*) -> DWORD {
    ::Sleep(30000);
    ::ExitProcess(0);
  }, nullptr, 0, nullptr);
  if (bound) ::CloseHandle(bound);
  char byte;
  DWORD n = 0;
  while (::ReadFile(pipe, &byte, 1, &n, nullptr) && n) {
  }
  return 0;
}
