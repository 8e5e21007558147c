// The ZIP adapter's helper program: start mutex, pipe instance, start, connection and transfers.
// Request thread only.
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "helpers/plugin_host/host_paths.h"
#include "helpers/plugin_host/susie_zip.h"

namespace g_t {
namespace {

constexpr DWORD pipe_buffer = 4 * 1024 * 1024;
constexpr DWORD pipe_timeout_ms = 1000;

// Holds the start mutex from the wait to the end of the scope, whatever path leaves it.
class mutex_hold_t {
 public:
  explicit mutex_hold_t(HANDLE mutex) : mutex_(mutex) {
    DWORD r = ::WaitForSingleObject(mutex_, INFINITE);
    // An abandoned mutex (a host ended while starting its helper) is ours now as well.
    owned_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~mutex_hold_t() {
    if (owned_) ::ReleaseMutex(mutex_);
  }
  mutex_hold_t(const mutex_hold_t&) = delete;
  mutex_hold_t& operator=(const mutex_hold_t&) = delete;

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

}  // namespace

susie_zip_t::susie_zip_t()
    : start_mutex_(::CreateMutexW(nullptr, FALSE, make_app_derived_name(L"", L"_dot_net_host_mutex").c_str())),
      io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

susie_zip_t::~susie_zip_t() { end_helper(); }

void susie_zip_t::end_helper() {
  if (pipe_) ::DisconnectNamedPipe(pipe_.get());
  pipe_.reset();
  if (process_) ::TerminateProcess(process_.get(), 0);
  process_.reset();
}

bool susie_zip_t::restart_helper() {
  end_helper();
  if (!start_mutex_ || !io_event_) return false;
  // Steps up to the connection are serialised across every host: all share one pipe name, and a
  // helper connects to whichever instance is listening.
  mutex_hold_t hold(start_mutex_.get());
  pipe_.reset(::CreateNamedPipeW(make_pipe_name(L"_dot_net_host").c_str(),
                                 PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                 PIPE_UNLIMITED_INSTANCES, pipe_buffer, pipe_buffer, pipe_timeout_ms, nullptr));
  if (!pipe_) return false;
  std::wstring folder = get_module_dir_plain();
  std::wstring exe = folder + archive_helper_exe_name;
  std::vector<wchar_t> cmd(folder.begin(), folder.end());
  cmd.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  BOOL created = FALSE;
  {
    // A host that ends meanwhile waits for the creation: a helper created as its host ended could stay
    // never running, and so never see its pipe break (seen under Wine).
    lock_t no_exit_meanwhile(child_start_lock());
    created = ::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  }
  if (!created) {
    // No listening instance may outlive the mutex: another host's helper would connect to it.
    pipe_.reset();
    return false;
  }
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  if (connect_helper()) return true;
  end_helper();
  return false;
}

// Waits for the helper's connection, or for the helper to end before it connects.
bool susie_zip_t::connect_helper() {
  OVERLAPPED ov = {};
  ov.hEvent = io_event_.get();
  ::ResetEvent(ov.hEvent);
  if (::ConnectNamedPipe(pipe_.get(), &ov)) return true;
  DWORD err = ::GetLastError();
  if (err == ERROR_PIPE_CONNECTED) return true;
  if (err != ERROR_IO_PENDING) return false;
  HANDLE waits[2] = {ov.hEvent, process_.get()};
  if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
    DWORD n = 0;
    return ::GetOverlappedResult(pipe_.get(), &ov, &n, FALSE) != 0;
  }
  ::CancelIo(pipe_.get());
  DWORD n = 0;
  ::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE);
  return false;
}

bool susie_zip_t::transfer(bool write, void* bytes, size_t count) {
  auto* p = static_cast<uint8_t*>(bytes);
  while (count) {
    if (!pipe_) return false;
    OVERLAPPED ov = {};
    ov.hEvent = io_event_.get();
    ::ResetEvent(ov.hEvent);
    DWORD part = count > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count), n = 0;
    BOOL started = write ? ::WriteFile(pipe_.get(), p, part, nullptr, &ov) : ::ReadFile(pipe_.get(), p, part, nullptr, &ov);
    if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
    if (!::GetOverlappedResult(pipe_.get(), &ov, &n, TRUE) || n == 0) return false;
    p += n;
    count -= n;
  }
  return true;
}

}  // namespace g_t
