// The main program's end of one pipe to a program under test: the instance is created before the
// program starts, its connection is awaited, and every transfer is bounded in time. Runner thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "core/base/handles.h"
#include "tools/fuzz/fuzz_input.h"

namespace g_t::fuzz {

class server_pipe_t {
 public:
  server_pipe_t();

  // A new listening instance of `name` (byte mode, 4 MiB buffers each way, as the main program's).
  bool create(const std::wstring& name);
  // Waits up to `ms` for the program `process` (of id `pid`) to connect; false when it ended first,
  // did not come, or another client came.
  bool accept(HANDLE process, DWORD pid, DWORD ms);

  // All bytes, within `ms`; false when the pipe broke or the time ran out.
  bool write(const bytes_t& bytes, DWORD ms);
  // Whatever arrives, appended to `out`, until `done(out)` holds, the pipe breaks, or `quiet_ms` pass
  // without a byte (each part restarts the wait) or `ms` pass in all. True when `done` held.
  template <class Done>
  bool read_until(bytes_t& out, Done done, DWORD quiet_ms, DWORD ms) {
    ULONGLONG end = ::GetTickCount64() + ms;
    while (!done(out)) {
      ULONGLONG now = ::GetTickCount64();
      if (now >= end || !read_part(out, SIZE_MAX, static_cast<DWORD>(min_of(quiet_ms, end - now)))) return false;
    }
    return true;
  }
  // Exactly `n` more bytes into `out`, within `ms`.
  bool read_exact(bytes_t& out, size_t n, DWORD ms);

  // Closes the instance: the program sees its pipe end.
  void close() { pipe_.reset(); }

 private:
  static ULONGLONG min_of(ULONGLONG a, ULONGLONG b) { return a < b ? a : b; }
  // One read of whatever is there, at most `max` bytes (waiting up to `ms` for the first byte); false
  // when none came.
  bool read_part(bytes_t& out, size_t max, DWORD ms);

  file_handle_t pipe_;
  handle_t io_event_;
};

}  // namespace g_t::fuzz
