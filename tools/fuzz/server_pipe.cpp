// The main program's end of a pipe to a program under test. Runner thread.
#include "tools/fuzz/server_pipe.h"

namespace g_t::fuzz {

namespace {
constexpr DWORD buffer_size = 4 * 1024 * 1024;
}  // namespace

// Manual-reset and unsignalled at first. accept, write and read_part share this event and each
// resets it before its operation, so only one operation may be in flight at a time.
server_pipe_t::server_pipe_t() : io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

bool server_pipe_t::create(const std::wstring& name) {
  pipe_.reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                 PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, PIPE_UNLIMITED_INSTANCES, buffer_size,
                                 buffer_size, 1000, nullptr));
  return pipe_.valid();
}

bool server_pipe_t::accept(HANDLE process, DWORD pid, DWORD ms) {
  OVERLAPPED ov = {};
  ov.hEvent = io_event_.get();
  ::ResetEvent(ov.hEvent);
  // A client that came between create and this call gives ERROR_PIPE_CONNECTED instead of
  // ERROR_IO_PENDING, and counts as connected below without a wait.
  DWORD err = ::ConnectNamedPipe(pipe_.get(), &ov) ? ERROR_SUCCESS : ::GetLastError();
  if (err == ERROR_IO_PENDING) {
    HANDLE waits[2] = {ov.hEvent, process};
    DWORD n = 0;
    // The event stands first, so a connection wins even when the process has ended too. On any
    // other result the cancelled operation is waited out before returning, because the system may
    // still write to ov, which lives on this stack.
    if (::WaitForMultipleObjects(2, waits, FALSE, ms) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe_.get(), &ov);
      ::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE);
      return false;
    }
    err = ::GetOverlappedResult(pipe_.get(), &ov, &n, FALSE) ? ERROR_SUCCESS : ::GetLastError();
  }
  if (err != ERROR_SUCCESS && err != ERROR_PIPE_CONNECTED) return false;
  ULONG client = 0;
  return ::GetNamedPipeClientProcessId(pipe_.get(), &client) && client == pid;
}

bool server_pipe_t::write(const bytes_t& bytes, DWORD ms) {
  size_t done = 0;
  ULONGLONG end = ::GetTickCount64() + ms;
  while (done < bytes.size()) {
    OVERLAPPED ov = {};
    ov.hEvent = io_event_.get();
    ::ResetEvent(ov.hEvent);
    // Parts of at most 1 MiB fit a DWORD: 2.5 MiB goes out as 1, 1 and 0.5 MiB, all under the one
    // deadline.
    DWORD part = static_cast<DWORD>(min_of(bytes.size() - done, 1u << 20)), n = 0;
    if (!::WriteFile(pipe_.get(), bytes.data() + done, part, nullptr, &ov) && ::GetLastError() != ERROR_IO_PENDING)
      return false;
    ULONGLONG now = ::GetTickCount64();
    if (::WaitForSingleObject(ov.hEvent, now < end ? static_cast<DWORD>(end - now) : 0) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe_.get(), &ov);
      ::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE);
      return false;
    }
    if (!::GetOverlappedResult(pipe_.get(), &ov, &n, FALSE) || n == 0) return false;
    done += n;
  }
  return true;
}

bool server_pipe_t::read_part(bytes_t& out, size_t max, DWORD ms) {
  uint8_t buffer[65536];
  OVERLAPPED ov = {};
  ov.hEvent = io_event_.get();
  ::ResetEvent(ov.hEvent);
  // The SIZE_MAX that read_until passes is cut to the 65536 bytes of the buffer.
  DWORD n = 0, part = static_cast<DWORD>(min_of(max, sizeof buffer));
  if (!::ReadFile(pipe_.get(), buffer, part, nullptr, &ov) && ::GetLastError() != ERROR_IO_PENDING) return false;
  if (::WaitForSingleObject(ov.hEvent, ms) != WAIT_OBJECT_0) {
    ::CancelIoEx(pipe_.get(), &ov);
    // A read that completed before the cancel still counts.
    if (!::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE) || n == 0) return false;
  } else if (!::GetOverlappedResult(pipe_.get(), &ov, &n, FALSE) || n == 0) {
    return false;
  }
  out.insert(out.end(), buffer, buffer + n);
  return true;
}

bool server_pipe_t::read_exact(bytes_t& out, size_t n, DWORD ms) {
  // The goal counts what out already holds: with 4 bytes there and n = 6, reading goes on to 10.
  // An n of 0 succeeds without a read, and after a failure the parts already received stay in out.
  size_t want = out.size() + n;
  ULONGLONG end = ::GetTickCount64() + ms;
  while (out.size() < want) {
    ULONGLONG now = ::GetTickCount64();
    // Only as many bytes as asked for: what follows belongs to the next read.
    if (now >= end || !read_part(out, want - out.size(), static_cast<DWORD>(end - now))) return false;
  }
  return true;
}

}  // namespace g_t::fuzz
