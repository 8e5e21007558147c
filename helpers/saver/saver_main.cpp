// The saver process: reads state blobs from the main program's pipe on the main thread and keeps the
// newest of each kind for the flush thread; writes what it holds when the session ends, and ends after
// a final write when the pipe ends.
#include <windows.h>
#include <ole2.h>

#include <cstring>
#include <new>
#include <vector>

#include "core/clients/saver_protocol.h"
#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "core/base/trace.h"
#include "helpers/saver/blob_store.h"
#include "helpers/saver/session_window.h"

namespace g_t::saver {
namespace {

// How long the saver waits for a free pipe instance while the main program is still turning
// away another client.
constexpr DWORD busy_wait_ms = 10000;

file_handle_t open_pipe(const std::wstring& name) {
  TRACE_ENTER();
  DWORD start = ::GetTickCount();
  for (;;) {
    file_handle_t pipe(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
    if (pipe || ::GetLastError() != ERROR_PIPE_BUSY || ::GetTickCount() - start > busy_wait_ms) return pipe;
    ::WaitNamedPipeW(name.c_str(), 500);
  }
}

// True when all `size` bytes arrived; a byte-mode pipe may hand a large payload over in parts.
bool read_exact(HANDLE pipe, void* data, uint32_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size) {
    DWORD n = 0;
    if (!::ReadFile(pipe, p, size, &n, nullptr) || n == 0) return false;
    p += n;
    size -= n;
  }
  return true;
}

bool read_u32(HANDLE pipe, uint32_t* value) { return read_exact(pipe, value, sizeof *value); }

// The blob grows as its bytes arrive: a byte count is only a claim, so memory follows what was sent
// (a count of 4 GiB with nothing behind it costs nothing).
bool read_payload(HANDLE pipe, std::vector<uint8_t>& blob, uint32_t size) {
  constexpr uint32_t step = 1 << 20;
  blob.clear();
  while (blob.size() < size) {
    size_t have = blob.size();
    uint32_t part = size - have < step ? static_cast<uint32_t>(size - have) : step;
    try {
      blob.resize(have + part);
    } catch (const std::bad_alloc&) {
      return false;  // more than this process can hold: the exchange is over
    }
    if (!read_exact(pipe, blob.data() + have, part)) return false;
  }
  return true;
}

// The payload of a kind this saver does not keep is read and dropped, so it is never taken for
// further messages.
bool skip_payload(HANDLE pipe, uint32_t size) {
  uint8_t buf[65536];
  while (size) {
    uint32_t part = size < sizeof buf ? size : static_cast<uint32_t>(sizeof buf);
    if (!read_exact(pipe, buf, part)) return false;
    size -= part;
  }
  return true;
}

[[noreturn]] void serve(HANDLE pipe) {
  TRACE_ENTER();
  std::vector<uint8_t> incoming;
  for (;;) {
    uint32_t kind = 0, size = 0;
    // Any short read or write means the pipe has ended: what was acknowledged is written first.
    if (!read_u32(pipe, &kind) || !read_u32(pipe, &size)) flush_and_exit();
    if (kind < saver_kind_count) {
      if (!read_payload(pipe, incoming, size)) flush_and_exit();
      store_blob(kind, incoming);
    } else if (!skip_payload(pipe, size)) {
      flush_and_exit();
    }
    uint32_t reply = saver_reply;
    DWORD n = 0;
    if (!::WriteFile(pipe, &reply, sizeof reply, &n, nullptr) || n != sizeof reply) flush_and_exit();
  }
}

}  // namespace
}  // namespace g_t::saver

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  TRACE_ENTER();
  using namespace g_t;
  // A missing pipe is not checked here: the first read fails and the saver ends with nothing to write.
  file_handle_t pipe = saver::open_pipe(make_pipe_name(saver_pipe_suffix));
  ::CoInitialize(nullptr);
  ::OleInitialize(nullptr);
  saver::init_store(get_user_dir());
  saver::start_flush_thread();
  saver::start_session_window();
  saver::serve(pipe.get());
}
