// Opening the main program's pipe in a child process; the child's main thread.
#include "core/child/child_process.h"

namespace g_t {

HANDLE open_main_pipe(const std::wstring& name, const std::function<bool(HANDLE pipe)>& accept, DWORD patience_ms) {
  constexpr DWORD retry_ms = 50;
  const DWORD start = ::GetTickCount();
  for (;;) {
    HANDLE pipe = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD error = pipe == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS;
    if (pipe != INVALID_HANDLE_VALUE) {
      if (!accept || accept(pipe)) return pipe;
      ::CloseHandle(pipe);
    }
    const DWORD waited = ::GetTickCount() - start;
    if (waited >= patience_ms) return INVALID_HANDLE_VALUE;
    const DWORD pause = patience_ms - waited < retry_ms ? patience_ms - waited : retry_ms;
    // Every instance is taken: wait until one listens again (or the pause is over).
    if (error == ERROR_PIPE_BUSY)
      ::WaitNamedPipeW(name.c_str(), pause);
    else
      ::Sleep(pause);
  }
}

}  // namespace g_t
