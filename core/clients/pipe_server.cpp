// Waiting for a started child's connection, overlapped transfers with it and its end; the calling thread.
#include "core/clients/pipe_server.h"

#include <cstdint>

#include "core/base/thread_record.h"

namespace g_t {

bool wait_for_child(HANDLE pipe, HANDLE event, HANDLE process, DWORD process_id, DWORD timeout_ms,
                    const std::atomic<bool>* stop) {
  TRACE_ENTER();
  DWORD start = ::GetTickCount();
  for (;;) {
    DWORD elapsed = ::GetTickCount() - start;
    if (elapsed >= timeout_ms || (stop && *stop)) return false;
    OVERLAPPED ov = {};
    ov.hEvent = event;
    ::ResetEvent(event);
    DWORD err = ::ConnectNamedPipe(pipe, &ov) ? ERROR_SUCCESS : ::GetLastError();
    if (err == ERROR_IO_PENDING) {
      HANDLE waits[2] = {event, process};
      DWORD n = 0;
      if (::WaitForMultipleObjects(2, waits, FALSE, timeout_ms - elapsed) != WAIT_OBJECT_0) {
        ::CancelIoEx(pipe, &ov);
        // A connection that made it before the cancel still counts.
        err = ::GetOverlappedResult(pipe, &ov, &n, TRUE) ? ERROR_SUCCESS : ::GetLastError();
        if (err != ERROR_SUCCESS) return false;
      } else {
        err = ::GetOverlappedResult(pipe, &ov, &n, FALSE) ? ERROR_SUCCESS : ::GetLastError();
      }
    }
    if (err != ERROR_SUCCESS && err != ERROR_PIPE_CONNECTED) {
      if (err != ERROR_NO_DATA) return false;  // ERROR_NO_DATA: a client came and left already
      ::DisconnectNamedPipe(pipe);
      continue;
    }
    ULONG client = 0;
    if (::GetNamedPipeClientProcessId(pipe, &client) && client == process_id) return true;
    ::DisconnectNamedPipe(pipe);  // not the child we started: turn it away and wait on
  }
}

bool pipe_transfer(HANDLE pipe, HANDLE event, HANDLE process, bool writing, void* data, size_t size,
                   DWORD timeout_ms) {
  auto* p = static_cast<uint8_t*>(data);
  while (size) {
    DWORD part = size < 0x40000000 ? static_cast<DWORD>(size) : 0x40000000;
    OVERLAPPED ov = {};
    ov.hEvent = event;
    ::ResetEvent(event);
    BOOL ok = writing ? ::WriteFile(pipe, p, part, nullptr, &ov) : ::ReadFile(pipe, p, part, nullptr, &ov);
    if (!ok && ::GetLastError() != ERROR_IO_PENDING) return false;
    HANDLE waits[2] = {event, process};
    if (::WaitForMultipleObjects(process ? 2 : 1, waits, FALSE, timeout_ms) != WAIT_OBJECT_0)
      ::CancelIoEx(pipe, &ov);
    // After a cancel this waits for the part to settle; bytes that made it still count.
    DWORD n = 0;
    if (!::GetOverlappedResult(pipe, &ov, &n, TRUE) || n == 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

bool kill_child(HANDLE process, DWORD patience_ms) {
  constexpr DWORD check_ms = 100;
  const DWORD start = ::GetTickCount();
  for (;;) {
    ::TerminateProcess(process, 0);
    if (::WaitForSingleObject(process, check_ms) != WAIT_TIMEOUT) return true;
    if (::GetTickCount() - start >= patience_ms) return false;
  }
}

}  // namespace g_t
