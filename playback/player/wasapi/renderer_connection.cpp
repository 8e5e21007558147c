// The connection's set-up and end: finding or starting the renderer process of the video window, the
// claim, the channel and its four pipes. The thread that makes the filter (the main thread).
#include <windows.h>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"
#include "playback/player/player_process.h"
#include "playback/player/wasapi/wasapi_audio_renderer.h"
#include "playback/renderer/renderer_protocol.h"

namespace g_t {

namespace {

constexpr wchar_t shared_prefix[] = L"Wasapi: ";
constexpr wchar_t exclusive_prefix[] = L"Wasapi-E: ";
constexpr int window_tries = 1000;
constexpr int open_tries = 1000;
constexpr DWORD try_step_ms = 10;
constexpr DWORD pipe_buffer_bytes = 4 * 1024;
constexpr DWORD pipe_default_timeout_ms = 1000;
constexpr DWORD pump_end_wait_ms = 1000;

bool starts_with_no_case(const std::wstring& text, const wchar_t* prefix, size_t n) {
  return text.size() >= n &&
         ::CompareStringOrdinal(text.c_str(), static_cast<int>(n), prefix, static_cast<int>(n), TRUE) == CSTR_EQUAL;
}

// The renderer program beside this one; the folder is read once.
const std::wstring& renderer_exe_path() {
  static const std::wstring path = get_module_dir() + renderer_exe_name;
  return path;
}

}  // namespace

int wasapi_audio_renderer_t::renderer_t::get_dev_idx(const wchar_t* name) { return endpoint_index(name); }

bool wasapi_audio_renderer_t::renderer_t::start_renderer() {
  TRACE_ENTER();
  const std::wstring& exe_path = renderer_exe_path();
  // The path is the program to run and, quoted, the whole command line: a folder with spaces in its name
  // can then never be read as another program and its arguments.
  std::wstring command_line = L"\"" + exe_path + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // A renderer program gone from the folder, or one the system will not start, fails this output like
  // any device that cannot be opened: the command replies 0, and the main program tells of it.
  if (!::CreateProcessW(exe_path.c_str(), &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return true;
}

bool wasapi_audio_renderer_t::renderer_t::pipe_from_renderer(HANDLE pipe) {
  if (!::ConnectNamedPipe(pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) return false;
  // Whoever opened the pipe first holds it: it must be the renderer process found, no other program.
  ULONG client = 0;
  return ::GetNamedPipeClientProcessId(pipe, &client) && client == process_id_;
}

bool wasapi_audio_renderer_t::renderer_t::connect_pipes(int32_t id) {
  const wchar_t* app = get_app_name();
  // Local clients only: a pipe of another machine can never pose as the renderer. And the first
  // instance of each name: a name another program made first is not ours to serve, and fails the
  // connection. Wine ignores the first-instance flag, so a name that exists already is looked for first
  // (the renderer's own check of the pipes' server covers a name made in between).
  auto create = [app, id](const wchar_t* kind, file_handle_t* pipe) {
    const std::wstring name = renderer_pipe_name(app, kind, id);
    if (::WaitNamedPipeW(name.c_str(), 1) || ::GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    return pipe->reset(::CreateNamedPipeW(name.c_str(),
                                          PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                          PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 255, pipe_buffer_bytes,
                                          pipe_buffer_bytes, pipe_default_timeout_ms, nullptr));
  };
  return create(renderer_pipe_d, &d_pipe_) && create(renderer_pipe_u, &u_pipe_) &&
         create(renderer_pipe_d_gt, &d_pipe_gt_) && create(renderer_pipe_u_gt, &u_pipe_gt_);
}

wasapi_audio_renderer_t::renderer_t::renderer_t(wasapi_audio_renderer_t* owner, const std::wstring& device, bool* ok)
    : owner_(owner) {
  TRACE_ENTER();
  ::InitializeCriticalSection(&cs_);
  *ok = false;
  bool shared;
  std::wstring endpoint;
  if (starts_with_no_case(device, shared_prefix, 8)) {
    shared = true;
    endpoint = device.substr(8);
  } else if (starts_with_no_case(device, exclusive_prefix, 10)) {
    shared = false;
    endpoint = device.substr(10);
  } else {
    return;
  }

  const wchar_t* app = get_app_name();
  const uint32_t key = renderer_key(player_process_t::inst().video_window);
  const std::wstring class_name = renderer_class_name(app);
  HWND wnd = ::FindWindowW(class_name.c_str(), renderer_keyed_title(app, key).c_str());
  if (!wnd) {
    if (!start_renderer()) return;
    const std::wstring free_title = renderer_free_title(app);
    for (int i = 0; i < window_tries && !wnd; ++i) {
      ::Sleep(try_step_ms);
      wnd = ::FindWindowW(class_name.c_str(), free_title.c_str());
    }
    // A renderer that started but never showed its window (it ended at once, or the machine is starved
    // past ten seconds) is a device that cannot be opened too.
    if (!wnd) return;
    ::SendMessageW(wnd, renderer_msg_claim, key, 0);
  }

  HANDLE mt = ::OpenMutexW(SYNCHRONIZE, FALSE, renderer_mutex_name(app, key).c_str());
  TRACE(mt);
  mutex_.reset(mt);
  ::GetWindowThreadProcessId(wnd, &process_id_);

  const int index = get_dev_idx(endpoint.c_str());
  int32_t id = 0;
  for (int i = 0; i < open_tries; ++i) {
    id = static_cast<int32_t>(::SendMessageW(wnd, renderer_msg_open, index, shared ? 1 : 0));
    if (id != 0) break;
    ::Sleep(try_step_ms);
  }
  TRACE(0 != id);

  if (!connect_pipes(id)) return;
  // The renderer opens the pipes only when this process serves them, and says whether it did.
  if (::SendMessageW(wnd, renderer_msg_connect, id, static_cast<LPARAM>(::GetCurrentProcessId())) != 1) return;
  for (HANDLE pipe : {d_pipe_.get(), u_pipe_.get(), d_pipe_gt_.get(), u_pipe_gt_.get()})
    if (!pipe_from_renderer(pipe)) return;

  u_pump_.reset(::CreateThread(nullptr, 0, u_pump_main, this, 0, nullptr));
  u_gt_pump_.reset(::CreateThread(nullptr, 0, u_gt_pump_main, this, 0, nullptr));
  TRACE(u_pump_.valid() && u_gt_pump_.valid());
  *ok = true;
}

void wasapi_audio_renderer_t::renderer_t::end_requests() {
  // A pump may be running or pausing the graph: it finishes that request, and its next read or write
  // fails on the broken pipe. The wait is bounded by the shutdown's own kill timer.
  closing_ = true;
  for (HANDLE pipe : {u_pipe_.get(), u_pipe_gt_.get()})
    if (pipe != INVALID_HANDLE_VALUE) ::DisconnectNamedPipe(pipe);
  for (HANDLE pump : {u_pump_.get(), u_gt_pump_.get()})
    if (pump) ::WaitForSingleObject(pump, shutdown_kill_ms);
}

wasapi_audio_renderer_t::renderer_t::~renderer_t() {
  // The pumps end quietly on the pipes this closes.
  closing_ = true;
  for (HANDLE pipe : {d_pipe_.get(), u_pipe_.get(), d_pipe_gt_.get(), u_pipe_gt_.get()})
    if (pipe != INVALID_HANDLE_VALUE) ::DisconnectNamedPipe(pipe);
  for (HANDLE pump : {u_pump_.get(), u_gt_pump_.get()})
    if (pump) ::WaitForSingleObject(pump, pump_end_wait_ms);
  u_pipe_.reset();
  d_pipe_.reset();
  d_pipe_gt_.reset();
  u_pipe_gt_.reset();
  mutex_.reset();
  ::DeleteCriticalSection(&cs_);
}

}  // namespace g_t
