// One plug-in host process: its start, its pipe transfers and its end. Transfers run on the thread
// that holds the host; terminate() may come from any thread.
#include <windows.h>
#include <tlhelp32.h>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/clients/pipe_server.h"
#include "core/clients/sandbox.h"

namespace g_t {

namespace {
constexpr DWORD pipe_buffer_size = 4 * 1024 * 1024;

FILETIME created_at(HANDLE process) {
  FILETIME created = {}, ended, kernel, user;
  ::GetProcessTimes(process, &created, &ended, &kernel, &user);
  return created;
}

// Ends the archive helper that the ended host `host_id` was starting or had started. A host ended from
// outside while it created one leaves, under Wine, a helper that is listed as running, has no name yet
// and never runs, so it never sees its pipe break (on Windows a helper ends on that break). Once the id
// has come back into use, a child made after its new owner is that one's.
void end_helpers_of(DWORD host_id) {
  file_handle_t snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return;
  std::vector<PROCESSENTRY32W> children;
  FILETIME reused = {~0u, ~0u};
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == host_id) {
      handle_t owner(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, host_id));
      reused = owner ? created_at(owner.get()) : FILETIME{};
    } else if (entry.th32ParentProcessID == host_id &&
               (entry.szExeFile[0] == 0 || ::_wcsicmp(entry.szExeFile, archive_helper_exe_name) == 0)) {
      children.push_back(entry);
    }
  }
  for (const PROCESSENTRY32W& child : children) {
    handle_t helper(::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, child.th32ProcessID));
    if (!helper) continue;
    const FILETIME created = created_at(helper.get());
    if (::CompareFileTime(&created, &reused) < 0) ::TerminateProcess(helper.get(), 0);
  }
}

}  // namespace

sandbox_t::process_t::process_t(sandbox_t* pool, int mode)
    : mode(mode), pool_(pool), io_event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  TRACE_ENTER();
  TRACE(io_event_.valid());
  ::InitializeCriticalSection(&lock);
  ::InitializeCriticalSection(&handles_lock_);
}

sandbox_t::process_t::~process_t() {
  if (!terminated) terminate();
  ::DeleteCriticalSection(&handles_lock_);
  ::DeleteCriticalSection(&lock);
}

bool sandbox_t::process_t::reset_() {
  TRACE_ENTER();
  if (doomed || terminated) return false;
  // One start at a time: the instance created here is the only one listening until its host has
  // connected, so hosts whose starts overlap cannot meet each other's instances.
  lock_t starting(&pool_->start_lock);
  bool running = false;
  {
    lock_t handles(&handles_lock_);
    if (doomed || terminated) return false;  // ended before it started: start nothing
    const std::wstring& pipe_name = pool_->options_.pipe_name;
    // Overlapped, so that the wait for the host is bounded; remote clients are never let in.
    if (pipe.reset(::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                                      PIPE_TYPE_BYTE | PIPE_REJECT_REMOTE_CLIENTS, 255, pipe_buffer_size,
                                      pipe_buffer_size, 1000, nullptr))) {
      std::wstring exe_path = pool_->options_.host_path;
      STARTUPINFOW si = {sizeof si};
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = static_cast<WORD>(mode);  // the host's start mode
      PROCESS_INFORMATION pi = {};
      {
        lock_t no_exit_meanwhile(child_start_lock());
        running = ::CreateProcessW(&exe_path[0], nullptr, nullptr, nullptr, TRUE,
                                   CREATE_NEW_PROCESS_GROUP | IDLE_PRIORITY_CLASS, nullptr, nullptr, &si, &pi) != FALSE;
      }
      if (running) {
        ::CloseHandle(pi.hThread);
        process.reset(pi.hProcess);
        process_id_ = pi.dwProcessId;
      }
    }
  }
  // A pipe or host the system refuses (the program gone or blocked, the name held by another program, a
  // start that failed under Wine's loader) ends as a host that never connects: the request fails and the
  // next one tries a new host.
  if (!running || !wait_for_client(pool_->options_.connect_timeout_ms)) {
    // It was refused, died first, never came or was ended meanwhile. Its instance stops listening
    // before the next start creates another.
    {
      lock_t handles(&handles_lock_);
      pipe.reset();
    }
    starting.reset();
    erase();
    return false;
  }
  started_ = true;
  starting.reset();
  std::vector<std::wstring> order = pool_->settings().priority;
  return set_priority(&order);
}

bool sandbox_t::process_t::wait_for_client(DWORD timeout_ms) {
  return wait_for_child(pipe.get(), io_event_.get(), process.get(), process_id_, timeout_ms, &terminated);
}

bool sandbox_t::process_t::transfer(bool writing, void* data, DWORD size) {
  // The host's own watchdog bounds a request; a host that ends lets the wait go at once.
  return pipe_transfer(pipe.get(), io_event_.get(), process.get(), writing, data, size, INFINITE);
}

bool sandbox_t::process_t::write(const void* data, int size) {
  if (failed || size < 0) return false;  // the pipe is out of step: nothing more goes on it
  if (transfer(true, const_cast<void*>(data), static_cast<DWORD>(size))) return true;
  erase();
  return false;
}

bool sandbox_t::process_t::read(void* data, int size) {
  if (failed || size < 0) return false;
  if (transfer(false, data, static_cast<DWORD>(size))) return true;
  erase();
  return false;
}

void sandbox_t::process_t::erase() {
  failed = true;
  pool_->erase_process(this);
}

void sandbox_t::process_t::terminate() {
  TRACE_ENTER();
  lock_t handles(&handles_lock_);
  terminated = true;
  // The handles stay open until the last reference goes: the thread that holds the host may still
  // be inside a transfer on them, which the disconnect and the process's end make fail.
  if (pipe) ::DisconnectNamedPipe(pipe.get());
  if (process && kill_child(process.get())) end_helpers_of(process_id_);
}

}  // namespace g_t
