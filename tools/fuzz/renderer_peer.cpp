// The reply peer in the WASAPI renderer's part: a free renderer window that a playback process claims, a
// channel of id 1 whose four pipes it opens when asked, the input's bytes written on d, u and u_gt, and
// whatever the client writes read and dropped until it has been quiet for a while. The window's thread
// answers the handshake; a thread per written pipe and one reader do the channel's transfers.
#include "tools/fuzz/renderer_peer.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "core/base/trace.h"
#include "playback/renderer/renderer_protocol.h"

namespace g_t::fuzz {

namespace {

constexpr int32_t channel_id = 1;
// The client has said all it will once it has been quiet this long; before its first command (it builds
// its graph meanwhile) it has longer.
constexpr DWORD quiet_ms = 300, first_command_ms = 3000;
// A client that never connects, or a session that never ends, leaves this long after the start.
constexpr ULONGLONG session_limit_ms = 60000;

struct peer_t {
  renderer_peer_input_t input;
  file_handle_t pipes[4];  // d, u, d_gt, u_gt
  handle_t mutex;
  std::atomic<ULONGLONG> last_heard{0};
  bool heard_once = false;
} peer;

// One overlapped transfer of all `n` bytes; false when the pipe ended.
bool transfer(HANDLE pipe, bool write, void* data, DWORD n, DWORD* done) {
  handle_t event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OVERLAPPED ov = {};
  ov.hEvent = event.get();
  const BOOL started = write ? ::WriteFile(pipe, data, n, nullptr, &ov) : ::ReadFile(pipe, data, n, nullptr, &ov);
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
  return ::GetOverlappedResult(pipe, &ov, done, TRUE) && *done > 0;
}

DWORD WINAPI write_all(void* param) {
  const auto which = reinterpret_cast<uintptr_t>(param);
  std::vector<uint8_t>& bytes = which == 0 ? peer.input.d : which == 1 ? peer.input.u : peer.input.u_gt;
  HANDLE pipe = peer.pipes[which == 0 ? 0 : which == 1 ? 1 : 3].get();
  for (size_t at = 0; at < bytes.size();) {
    DWORD done = 0;
    if (!transfer(pipe, true, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done)) break;
    at += done;
  }
  return 0;
}

// Reads whatever the client writes on the four pipes; ends the process once it has been quiet, or once a
// pipe ended (the client is gone).
DWORD WINAPI drain(void*) {
  static uint8_t buffer[65536];
  for (;;) {
    bool heard = false;
    for (file_handle_t& p : peer.pipes) {
      DWORD waiting = 0;
      if (!::PeekNamedPipe(p.get(), nullptr, 0, nullptr, &waiting, nullptr)) quick_exit_process(0);
      if (!waiting) continue;
      DWORD done = 0;
      if (!transfer(p.get(), false, buffer, waiting < sizeof buffer ? waiting : sizeof buffer, &done))
        quick_exit_process(0);
      heard = true;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (heard) {
      peer.last_heard = now;
      peer.heard_once = true;
    }
    if (now - peer.last_heard >= (peer.heard_once ? quiet_ms : first_command_ms)) quick_exit_process(0);
    if (!heard) ::Sleep(5);
  }
}

LRESULT connect(WPARAM id) {
  if (static_cast<int32_t>(id) != channel_id || peer.pipes[0].valid()) return 0;
  const wchar_t* app = get_app_name();
  const wchar_t* kinds[4] = {renderer_pipe_d, renderer_pipe_u, renderer_pipe_d_gt, renderer_pipe_u_gt};
  for (int i = 0; i < 4; ++i) {
    const std::wstring name = renderer_pipe_name(app, kinds[i], channel_id);
    if (!peer.pipes[i].reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OVERLAPPED, nullptr)))
      return 0;
  }
  peer.last_heard = ::GetTickCount64();
  for (uintptr_t which = 0; which < 3; ++which)
    ::CloseHandle(::CreateThread(nullptr, 0, write_all, reinterpret_cast<void*>(which), 0, nullptr));
  ::CloseHandle(::CreateThread(nullptr, 0, drain, nullptr, 0, nullptr));
  return 1;
}

LRESULT CALLBACK window_proc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case renderer_msg_claim: {
      const uint32_t key = static_cast<uint32_t>(wp);
      ::SetWindowTextW(window, renderer_keyed_title(get_app_name(), key).c_str());
      peer.mutex.reset(::CreateMutexW(nullptr, FALSE, renderer_mutex_name(get_app_name(), key).c_str()));
      return 0;
    }
    case renderer_msg_open:
      return channel_id;
    case renderer_msg_connect:
      return connect(wp);
    case renderer_msg_exit:
      quick_exit_process(0);
    default:
      return ::DefWindowProcW(window, msg, wp, lp);
  }
}

DWORD WINAPI time_limit(void*) {
  ::Sleep(static_cast<DWORD>(session_limit_ms));
  quick_exit_process(0);
}

}  // namespace

renderer_peer_input_t split_renderer_peer_input(const std::vector<uint8_t>& input) {
  renderer_peer_input_t out;
  size_t at = 0;
  auto take = [&](std::vector<uint8_t>& to) {
    uint32_t n = 0;
    if (input.size() - at >= 4) std::memcpy(&n, input.data() + at, 4);
    at += input.size() - at >= 4 ? 4 : input.size() - at;
    const size_t count = n < input.size() - at ? n : input.size() - at;
    to.assign(input.begin() + static_cast<ptrdiff_t>(at), input.begin() + static_cast<ptrdiff_t>(at + count));
    at += count;
  };
  take(out.d);
  take(out.u);
  out.u_gt.assign(input.begin() + static_cast<ptrdiff_t>(at), input.end());
  return out;
}

void run_renderer_peer(const std::vector<uint8_t>& input) {
  peer.input = split_renderer_peer_input(input);
  ::CloseHandle(::CreateThread(nullptr, 0, time_limit, nullptr, 0, nullptr));
  const wchar_t* app = get_app_name();
  const std::wstring cls = renderer_class_name(app);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = cls.c_str();
  ::RegisterClassW(&wc);
  if (!::CreateWindowExW(0, cls.c_str(), renderer_free_title(app).c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr,
                         nullptr, wc.hInstance, nullptr))
    quick_exit_process(0);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  quick_exit_process(0);
}

}  // namespace g_t::fuzz
