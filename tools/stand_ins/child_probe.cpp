// Drives one path of the child-process frame in a process of its own, named by its argument:
// "fatal" fails a check, "crash" dereferences null under the quiet crash filter, "shutdown" has two
// threads begin a shutdown at once; what happens is appended to "child_probe.log" beside it.
#include <windows.h>

#include <cwchar>
#include <mutex>
#include <string>

#include "core/base/app_name.h"
#include "core/base/trace.h"
#include "core/child/child_process.h"

namespace {

// Both shutdown threads log at about the same time: one at a time, or Wine's appends can overwrite
// each other.
void log_line(const char* line) {
  static std::mutex one_at_a_time;
  std::lock_guard<std::mutex> hold(one_at_a_time);
  std::wstring path = g_t::get_module_dir() + L"child_probe.log";
  HANDLE f = ::CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           0, nullptr);
  DWORD n = 0;
  std::string text = std::string(line) + "\r\n";
  ::WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  ::CloseHandle(f);
}

bool never() { return ::GetCurrentThreadId() == 0; }

void failing_check() {
  TRACE_ENTER();
  TRACE(never());
}

HANDLE start_gate;

DWORD WINAPI shutdown_cause(void*) {
  ::WaitForSingleObject(start_gate, INFINITE);
  if (g_t::begin_shutdown()) {
    log_line("first caller shuts down");
    ::Sleep(INFINITE);  // a shutdown that never finishes: the kill timer must end the process
  }
  log_line("later caller returned");
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR args, int) {
  std::wstring mode(args);
  if (mode == L"fatal") {
    g_t::install_child_fatal_handler();
    failing_check();
  } else if (mode == L"crash") {
    ::SetUnhandledExceptionFilter(g_t::quiet_crash_filter);
    *static_cast<volatile int*>(nullptr) = 1;
  } else if (mode == L"shutdown") {
    start_gate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[2];
    for (HANDLE& t : threads) t = ::CreateThread(nullptr, 0, shutdown_cause, nullptr, 0, nullptr);
    ::SetEvent(start_gate);
    ::WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  }
  log_line("returned from main");
  return 42;
}
