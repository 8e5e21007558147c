// The two ends of the overlay process; see overlay_exit.h for the threads.
#include "helpers/overlay/overlay_exit.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/base/trace.h"
#include "helpers/overlay/hatch_overlay.h"

namespace g_t {
namespace {

std::atomic<HANDLE> overlay_mutex{nullptr};
std::atomic<bool> restarting{false};

void close_mutex() {
  if (HANDLE mutex = overlay_mutex.exchange(nullptr)) ::CloseHandle(mutex);
}

std::wstring module_path() {
  std::vector<wchar_t> path(32768);
  DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return std::wstring(path.data(), n < path.size() ? n : 0);
}

}  // namespace

void set_overlay_mutex(HANDLE mutex) { overlay_mutex = mutex; }

void restart_overlay() {
  if (restarting.exchange(true)) {
    for (;;) ::Sleep(INFINITE);  // the first caller ends the process
  }
  close_mutex();
  // The UI thread may be stuck holding the overlay's lock: the moves under way are finished from their
  // own record, without a message to that thread and without the lock.
  if (hatch_overlay_t* overlay = hatch_overlay_t::existing()) overlay->moves.finish_all();
  // The program by its full path as the application name, and quoted on the command line: an unquoted
  // path with spaces would let a program at a prefix of that path start in its place.
  std::wstring path = module_path();
  std::wstring command_line = L"\"" + path + L"\"";
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!path.empty() && ::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process)) {
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  quick_exit_process(0);
}

void end_overlay() {
  close_mutex();
  if (hatch_overlay_t* overlay = hatch_overlay_t::existing()) overlay->complete_ending_moves();
  std::exit(0);
}

}  // namespace g_t
