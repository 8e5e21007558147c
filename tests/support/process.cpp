// Test processes: start, wait, kill, and find their windows.
#include "tests/support/process.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

namespace g_t::test {

bool process_t::start(const std::wstring& exe, const std::wstring& cmd_line) {
  std::vector<wchar_t> cmd(cmd_line.begin(), cmd_line.end());
  cmd.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return false;
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  id_ = pi.dwProcessId;
  return true;
}

process_t::~process_t() { kill(); }

bool process_t::wait(DWORD ms, DWORD* code) const {
  if (!process_ || ::WaitForSingleObject(process_.get(), ms) != WAIT_OBJECT_0) return false;
  if (code) ::GetExitCodeProcess(process_.get(), code);
  return true;
}

void process_t::kill() {
  if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.get(), 99);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

size_t peak_memory_until_exit(HANDLE process, DWORD ms) {
  size_t peak = 0;
  for (DWORD waited = 0; waited <= ms; waited += 10) {
    PROCESS_MEMORY_COUNTERS counters = {sizeof counters};
    if (::GetProcessMemoryInfo(process, &counters, sizeof counters) && counters.PeakWorkingSetSize > peak)
      peak = counters.PeakWorkingSetSize;
    if (::WaitForSingleObject(process, 10) == WAIT_OBJECT_0) break;
  }
  return peak;
}

HWND wait_for_window(const wchar_t* cls, const wchar_t* title, DWORD ms) {
  HWND found = nullptr;
  wait_until(ms, [&] { return (found = ::FindWindowW(cls, title)) != nullptr; });
  return found;
}

HWND wait_for_window(const wchar_t* cls, const wchar_t* title, DWORD ms, DWORD process_id) {
  HWND found = nullptr;
  wait_until(ms, [&] {
    for (HWND h = nullptr; (h = ::FindWindowExW(nullptr, h, cls, title)) != nullptr;) {
      DWORD owner = 0;
      ::GetWindowThreadProcessId(h, &owner);
      if (owner == process_id) return (found = h) != nullptr;
    }
    return false;
  });
  return found;
}

namespace {

struct window_search_t {
  DWORD pid;
  const wchar_t* cls;  // null: any class
  bool visible_only;
  std::vector<HWND> found;
};

BOOL CALLBACK collect_window(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<window_search_t*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if (pid == s->pid && (!s->visible_only || ::IsWindowVisible(window)) && (!s->cls || wcscmp(name, s->cls) == 0))
    s->found.push_back(window);
  return TRUE;
}

// Stops at the first child that fits the search (its process id is not looked at).
BOOL CALLBACK first_child(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<window_search_t*>(param);
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  if ((s->visible_only && !::IsWindowVisible(window)) || (s->cls && ::lstrcmpiW(name, s->cls) != 0)) return TRUE;
  s->found.push_back(window);
  return FALSE;
}

}  // namespace

std::vector<HWND> visible_windows_of(DWORD process_id, const wchar_t* cls) {
  window_search_t search = {process_id, cls, true, {}};
  ::EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> windows_of(DWORD process_id, const wchar_t* cls) {
  window_search_t search = {process_id, cls, false, {}};
  ::EnumWindows(collect_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND visible_child(HWND parent, const wchar_t* cls) {
  window_search_t search = {0, cls, true, {}};
  ::EnumChildWindows(parent, first_child, reinterpret_cast<LPARAM>(&search));
  return search.found.empty() ? nullptr : search.found.front();
}

std::wstring title_of(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

void post_key(HWND window, UINT vk) {
  ::PostMessageW(window, WM_KEYDOWN, vk, 1);
  ::PostMessageW(window, WM_KEYUP, vk, 0xC0000001);
}

bool answers(HWND window, DWORD ms) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, ms, &result) != 0;
}

bool click_close_box(HWND window) {
  RECT r = {};
  ::GetWindowRect(window, &r);
  POINT box = {0, 0};
  for (int y = r.top + 2; y < r.top + 40 && !box.x; y += 2)
    for (int x = r.right - 2; x > r.right - 120 && !box.x; x -= 2)
      if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) box = {x - 4, y + 4};
  if (!box.x) return false;
  ::SetCursorPos(box.x, box.y);
  INPUT click[2] = {};
  click[0].type = click[1].type = INPUT_MOUSE;
  click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(2, click, sizeof(INPUT));
  return true;
}

namespace {

// The running processes whose program is `exe_name` (null: any) in the folder `dir`.
std::vector<DWORD> find_processes(const std::wstring& dir, const wchar_t* exe_name) {
  std::vector<DWORD> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (exe_name && ::lstrcmpiW(entry.szExeFile, exe_name) != 0) continue;
    const std::wstring wanted = dir + entry.szExeFile;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    wchar_t image[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (process && ::QueryFullProcessImageNameW(process, 0, image, &size) && ::lstrcmpiW(image, wanted.c_str()) == 0)
      found.push_back(entry.th32ProcessID);
    if (process) ::CloseHandle(process);
  }
  ::CloseHandle(snapshot);
  return found;
}

}  // namespace

std::vector<DWORD> processes_running(const std::wstring& dir, const wchar_t* exe_name) {
  return find_processes(dir, exe_name);
}

std::vector<DWORD> processes_running(const std::wstring& dir) { return find_processes(dir, nullptr); }

bool end_session(const std::vector<DWORD>& process_ids, DWORD ms) {
  bool answered = true;
  auto tell = [&](UINT message, WPARAM wparam) {
    for (DWORD id : process_ids)
      for (HWND window : windows_of(id, nullptr)) {
        DWORD_PTR result = 0;
        // A window that went meanwhile has nothing to answer.
        if (!::SendMessageTimeoutW(window, message, wparam, 0, SMTO_NORMAL, ms, &result))
          answered = answered && !::IsWindow(window);
        else if (message == WM_QUERYENDSESSION && result == FALSE)
          answered = false;
      }
  };
  tell(WM_QUERYENDSESSION, 0);
  tell(WM_ENDSESSION, TRUE);
  return answered;
}

bool finish_pipe_connect(HANDLE pipe, OVERLAPPED* ov, DWORD err, HANDLE process, DWORD ms) {
  if (err == ERROR_PIPE_CONNECTED) return true;
  if (err != ERROR_IO_PENDING) return false;
  HANDLE waits[2] = {ov->hEvent, process};
  if (::WaitForMultipleObjects(2, waits, FALSE, ms) == WAIT_OBJECT_0) return true;
  ::CancelIoEx(pipe, ov);
  DWORD n = 0;
  ::GetOverlappedResult(pipe, ov, &n, TRUE);
  return false;
}

bool pipe_transfer(HANDLE pipe, HANDLE event, bool write, void* p, size_t n, DWORD ms) {
  auto* b = static_cast<char*>(p);
  while (n) {
    OVERLAPPED ov = {};
    ov.hEvent = event;
    ::ResetEvent(event);
    DWORD part = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n), done = 0;
    const BOOL ok = write ? ::WriteFile(pipe, b, part, nullptr, &ov) : ::ReadFile(pipe, b, part, nullptr, &ov);
    if (!ok && ::GetLastError() != ERROR_IO_PENDING) return false;
    if (::WaitForSingleObject(event, ms) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe, &ov);
      ::GetOverlappedResult(pipe, &ov, &done, TRUE);
      return false;
    }
    if (!::GetOverlappedResult(pipe, &ov, &done, FALSE) || done == 0) return false;
    b += done;
    n -= done;
  }
  return true;
}

}  // namespace g_t::test
