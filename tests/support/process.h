// Starting and watching real processes from tests.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/handles.h"

namespace g_t::test {

class process_t {
 public:
  process_t() = default;
  // Starts `exe` with the whole command line `cmd_line` (which should begin with the quoted program path).
  bool start(const std::wstring& exe, const std::wstring& cmd_line);
  bool start(const std::wstring& exe) { return start(exe, L"\"" + exe + L"\""); }
  ~process_t();  // kills the process when it still runs
  process_t(process_t&&) = default;

  // Waits up to `ms`; true when it ended, with its exit code in `code`.
  bool wait(DWORD ms, DWORD* code = nullptr) const;
  void kill();
  DWORD id() const { return id_; }
  HANDLE handle() const { return process_.get(); }

 private:
  handle_t process_;
  DWORD id_ = 0;
};

// Waits up to `ms` for a top-level window with that class and title (either may be null).
HWND wait_for_window(const wchar_t* cls, const wchar_t* title, DWORD ms);
// The same, among the windows of one process only (names such as "trace_abort" are not unique).
HWND wait_for_window(const wchar_t* cls, const wchar_t* title, DWORD ms, DWORD process_id);

// Waits up to `ms` for the process to end, reading meanwhile the most memory it held at once; that
// peak (a process that ends unseen between two readings keeps the last one read).
size_t peak_memory_until_exit(HANDLE process, DWORD ms);

// The visible top-level windows of class `cls` that belong to the process, in Z order.
std::vector<HWND> visible_windows_of(DWORD process_id, const wchar_t* cls);
// The top-level windows of class `cls` (null: of any class) that belong to the process, shown or hidden,
// in Z order.
std::vector<HWND> windows_of(DWORD process_id, const wchar_t* cls);
// The first visible window of class `cls` under `parent`, at any depth; null when there is none.
HWND visible_child(HWND parent, const wchar_t* cls);
// The first of them; null when there is none.
inline HWND visible_window_of(DWORD process_id, const wchar_t* cls) {
  std::vector<HWND> found = visible_windows_of(process_id, cls);
  return found.empty() ? nullptr : found.front();
}

// A key pressed and let go over `window`, posted in the order the keyboard would queue it.
void post_key(HWND window, UINT vk);
// A message round trip to `window` within `ms`: every message posted to it before has been handled.
bool answers(HWND window, DWORD ms = 60000);

// A click on the close box of `window`'s caption, as a person closes a window (the box is found by asking
// the window what lies under points of its top edge); false when it has none.
bool click_close_box(HWND window);
// A window's title (its first 511 characters).
std::wstring title_of(HWND window);

// The ids of the running processes whose program is `exe_name` in the folder `dir` (trailing backslash).
std::vector<DWORD> processes_running(const std::wstring& dir, const wchar_t* exe_name);
// The ids of the running processes whose program lies in the folder `dir` (trailing backslash).
std::vector<DWORD> processes_running(const std::wstring& dir);

// Tells the processes that the session ends, as Windows does: WM_QUERYENDSESSION to every top-level
// window of each (hidden ones too), then WM_ENDSESSION (the session ends) to every one, process by
// process in the order given. Each window has `ms` to answer. False when one did not answer in time or
// refused the end; Windows may end a process as soon as its windows have answered.
bool end_session(const std::vector<DWORD>& process_ids, DWORD ms);

// Ends the connect that ConnectNamedPipe began with `ov` on a server end, `err` being how that call
// ended: waits up to `ms` for the client, or for `process` (the client's) to end first. True once
// connected; a wait that ends otherwise cancels the connect first.
bool finish_pipe_connect(HANDLE pipe, OVERLAPPED* ov, DWORD err, HANDLE process, DWORD ms);

// Reads or writes all `n` bytes on an overlapped pipe end, each part waited for up to `ms` with
// `event`; false when the pipe ends, fails or stalls (a stalled part is cancelled first).
bool pipe_transfer(HANDLE pipe, HANDLE event, bool write, void* p, size_t n, DWORD ms);

// Waits up to `ms` for `pred` to hold, checking every 10 ms.
template <class Pred>
bool wait_until(DWORD ms, Pred pred) {
  DWORD start = ::GetTickCount();
  for (;;) {
    if (pred()) return true;
    if (::GetTickCount() - start > ms) return false;
    ::Sleep(10);
  }
}

}  // namespace g_t::test
