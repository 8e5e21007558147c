// A playback process's start, references and end. The start runs on the creating thread or, on a
// fiber, on a pool thread; terminate and the last release on any thread.
#include <windows.h>
#include <mmsystem.h>

#include <mutex>

#include "core/async/a_sync.h"
#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/clients/pipe_server.h"
#include "core/settings/config_params.h"
#include "player/process/process.h"

namespace g_t {

namespace {

constexpr DWORD lock_patience_ms = 1000;  // how long terminate tries to take cs
constexpr DWORD lock_retry_ms = 100;
constexpr DWORD exit_patience_ms = 1000;  // how long a process asked to end may take

// Starts one at a time: the pipe instance made for a start is the only one listening until its
// child has connected, so children of starts that overlap cannot meet each other's instances.
CRITICAL_SECTION* start_lock() {
  static CRITICAL_SECTION* lock = [] {
    auto* cs = new CRITICAL_SECTION;
    ::InitializeCriticalSection(cs);
    return cs;
  }();
  return lock;
}

std::mutex& options_mutex() {
  static std::mutex m;
  return m;
}

player_view_t::process_t::options_t& current_options() {
  static player_view_t::process_t::options_t o = player_view_t::process_t::default_options();
  return o;
}

}  // namespace

player_view_t::process_t::options_t player_view_t::process_t::default_options() {
  options_t o;
  o.pipe_name = make_pipe_name(player_pipe_suffix);
  o.program_dir = get_module_dir();
  o.timeout_s = [] { return config_params_t::inst()->with_lock([](const config_params_t& c) { return c.player_timeout; }); };
  return o;
}

void player_view_t::process_t::set_options(options_t options) {
  std::lock_guard<std::mutex> l(options_mutex());
  current_options() = std::move(options);
}

player_view_t::process_t::process_t() : process_t([] {
  std::lock_guard<std::mutex> l(options_mutex());
  return current_options();
}()) {}

player_view_t::process_t::process_t(options_t options)
    : options_(std::move(options)), io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  TRACE_ENTER();
  TRACE(io_event_.valid());
  ::InitializeCriticalSection(&cs);
  ::InitializeCriticalSection(&handles_lock_);
  try {
    a_wait([this] { start(); });
  } catch (...) {
    // A start that completed for an operation cancelled meanwhile leaves no child behind.
    if (process) kill_child(process.get());
    ::DeleteCriticalSection(&handles_lock_);
    ::DeleteCriticalSection(&cs);
    throw;
  }
}

player_view_t::process_t::~process_t() {
  ::DeleteCriticalSection(&handles_lock_);
  ::DeleteCriticalSection(&cs);
}

uint32_t player_view_t::process_t::timeout_ms() const {
  return static_cast<uint32_t>(options_.timeout_s()) * 1000u;
}

void player_view_t::process_t::start() {
  TRACE_ENTER();
  lock_t starting(start_lock());
  const std::wstring& pipe_name = options_.pipe_name;
  // Overlapped, so that the wait for the child is bounded; remote clients are never let in.
  if (!pipe.reset(::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                     PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 255, 4 * 1024 * 1024,
                                     4 * 1024 * 1024, 1000, nullptr))) {
    const DWORD error = ::GetLastError();
    throw start_failed_t(player_exe_name, error);
  }
  // The full path names the program, so a folder with spaces cannot make the system run another; the
  // child inherits none of our handles.
  std::wstring exe_path = options_.program_dir + player_exe_name;
  std::wstring command_line = L"\"" + without_long_prefix(exe_path) + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  bool created = false;
  DWORD error = 0;
  {
    // A program that ends meanwhile waits for the creation: a child created as its parent ended could stay
    // never running, holding what it inherited (seen under Wine).
    lock_t no_exit_meanwhile(child_start_lock());
    created = ::CreateProcessW(exe_path.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                               &pi);
    if (!created) error = ::GetLastError();
  }
  if (!created) {
    pipe.reset();  // nobody comes for this instance
    throw start_failed_t(player_exe_name, error);
  }
  ::CloseHandle(pi.hThread);
  process.reset(pi.hProcess);
  process_id_ = pi.dwProcessId;
  const uint32_t t = timeout_ms();
  if (!wait_for_child(pipe.get(), io_event_.get(), process.get(), process_id_, t)) {
    // It ended first or never came: nothing of it stays, and the instance stops listening before
    // the next start makes another.
    kill_child(process.get());
    pipe.reset();
    process.reset();
    throw failed_t();
  }
  starting.reset();
  // The first request: the time-out within which the process must finish every later one.
  write_u32(player_cmd_set_timeout);
  write_u32(t);
}

void player_view_t::process_t::release() {
  if (--ref_count != 0) return;
  terminate();
  player_view_t::cleanup_tasktray();
  delete this;
}

void player_view_t::process_t::end_child() {
  if (ended_.exchange(true)) return;
  kill_child(process.get());
  ::DisconnectNamedPipe(pipe.get());
}

void player_view_t::process_t::terminate() {
  TRACE_ENTER();
  const DWORD start = ::timeGetTime();
  bool locked = false;
  for (;;) {
    locked = ::TryEnterCriticalSection(&cs);
    if (locked || ::timeGetTime() - start + lock_retry_ms > lock_patience_ms) break;
    ::Sleep(lock_retry_ms);
  }
  if (!locked) {
    // An exchange hangs on the pipe: kill without asking, which makes its transfer return short.
    // The handles stay open until that exchange has let go of them.
    lock_t handles(&handles_lock_);
    if (process) end_child();
    return;
  }
  if (process && !ended_) {
    const uint32_t request[2] = {player_cmd_terminate, keep_renderer.load()};
    transfer(true, const_cast<uint32_t*>(request), sizeof request, exit_patience_ms, true);
    if (::WaitForSingleObject(process.get(), exit_patience_ms) != WAIT_OBJECT_0) kill_child(process.get());
  }
  {
    // No exchange holds the handles now; a kill of another terminate may still use them.
    lock_t handles(&handles_lock_);
    ended_ = true;
    if (pipe) ::DisconnectNamedPipe(pipe.get());
    pipe.reset();
    process.reset();
  }
  ::LeaveCriticalSection(&cs);
}

}  // namespace g_t
