// Trace dump, "error.log" entries and the fatal-check path. The error window runs on a thread of its own.
#include "core/base/trace.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

#include "core/base/app_name.h"
#include "core/base/handles.h"

namespace g_t {

// Entries past `trace_capacity` were counted by trace_push but never stored, so the walk starts at
// the last stored one: at a depth of 1030 it begins at index 1023, and the six innermost
// signatures are missing from the text.
std::string trace_dump() {
  const thread_record_t& r = this_thread();
  std::string out;
  int depth = r.trace_depth < trace_capacity ? r.trace_depth : trace_capacity;
  for (int i = depth - 1; i >= 0; --i) {
    out += r.trace[i];
    out += "\r\n";
  }
  return out;
}

// Numbers are not zero-padded: 7 March 2024, 09:05:02 gives "2024/3/7 9:5:2". Six WORD values of
// at most five digits, five separators and the line end take 37 characters, so `date` cannot
// overflow.
std::string format_error_entry(const SYSTEMTIME& t, const std::string& message, const std::string& trace) {
  char date[64];
  snprintf(date, sizeof date, "%d/%d/%d %d:%d:%d\r\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond);
  return date + message + "\r\n" + trace + "\r\n";
}

// Must run on the thread that failed, because trace_dump reads the calling thread's own record.
void write_error_log(const std::string& message) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  append_error_log(format_error_entry(now, message, trace_dump()));
}

void append_error_log(const std::string& entry) {
  std::wstring path = get_user_dir() + L"error.log";
  file_handle_t file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;  // no per-user folder: the entry is lost, the fatal path goes on
  ::SetFilePointer(file.get(), 0, nullptr, FILE_END);
  DWORD written = 0;
  ::WriteFile(file.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

// Created by the first caller, with the static's initialisation guarding against two threads
// racing. It is never deleted, so it stays valid for threads still running while the process ends.
CRITICAL_SECTION* child_start_lock() {
  static CRITICAL_SECTION* lock = [] {
    auto* cs = new CRITICAL_SECTION;
    ::InitializeCriticalSection(cs);
    return cs;
  }();
  return lock;
}

// The lock is never released: a child start under way on another thread finishes first, and no new
// one can begin before the process is gone.
void quick_exit_process(unsigned code) {
  ::EnterCriticalSection(child_start_lock());
  // ExitProcess would run the C runtime's exit handlers through DLL detach of its own image;
  // TerminateProcess on ourselves skips every destructor, which is what a fatal end needs.
  ::TerminateProcess(::GetCurrentProcess(), code);
  ::ExitProcess(code);
}

namespace {

constexpr int abort_button_id = 1;

// The first call only measures and the second fills. The explicit size keeps a terminator out of
// the count ("abc" gives n = 3). Empty input leaves early because MultiByteToWideChar treats a
// length of 0 as an error.
std::wstring from_ansi(const std::string& s) {
  if (s.empty()) return {};
  int n = ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// The abort button's WM_COMMAND posts WM_QUIT, which ends the message loop in run_error_window.
LRESULT CALLBACK error_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND && LOWORD(wp) == abort_button_id) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// Lives on trace_fail's stack, which stays in place while that thread waits for `done`. The trace
// is captured as text beforehand, since the window's thread has a record of its own.
struct error_window_args_t {
  std::string message;
  std::string trace;
  HANDLE done;
};

// Any early return just skips the window; error_window_thread still signals `done`, so the process
// goes on to end.
void run_error_window(const error_window_args_t& a) {
  std::wstring message = from_ansi(a.message), trace = from_ansi(a.trace);
  font_handle_t font(::CreateFontW(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, L"Courier New"));
  HINSTANCE inst = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc = {sizeof wc};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = error_window_proc;
  wc.hInstance = inst;
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hIconSm = ::LoadIconW(nullptr, IDI_WINLOGO);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"trace_abort";
  // A class left by an earlier failing check in this process is good enough to use.
  if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;

  const DWORD style = WS_CAPTION;  // caption only: no system menu, no close box
  // This is the client size, widened below by the frame. The controls fill it with margins of 20:
  // 20 + 600 + 20 = 640 across, and the button ends at 436 + 24 = 460, 20 above the bottom.
  RECT rc = {0, 0, 640, 480};
  ::AdjustWindowRect(&rc, style, FALSE);
  window_t window(::CreateWindowExW(0, L"trace_abort", L"velkin player runtime error", style, CW_USEDEFAULT,
                                    CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr,
                                    inst, nullptr));
  if (!window) return;
  const DWORD edit_style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  HWND message_edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", message.c_str(), edit_style, 20, 20, 600,
                                        200, window.get(), nullptr, inst, nullptr);
  HWND trace_edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", trace.c_str(), edit_style, 20, 240, 600, 176,
                                      window.get(), nullptr, inst, nullptr);
  // For a child window the menu argument carries the control id, which comes back in the low word
  // of WM_COMMAND's `wp`.
  HWND button = ::CreateWindowExW(0, L"BUTTON", L"abort", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 436,
                                  600, 24, window.get(), reinterpret_cast<HMENU>(abort_button_id), inst,
                                  nullptr);
  if (!message_edit || !trace_edit || !button) return;
  for (HWND h : {message_edit, trace_edit, button})
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  ::ShowWindow(window.get(), SW_SHOW);
  ::MessageBeep(MB_OK);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Only this window and its controls: other windows of the thread (there are none) stay untouched.
    if (msg.hwnd == window.get() || ::IsChild(window.get(), msg.hwnd)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

// `a` must not be touched after SetEvent, because the waiting thread may then move on to end the
// process.
DWORD WINAPI error_window_thread(void* p) {
  auto* a = static_cast<error_window_args_t*>(p);
  run_error_window(*a);
  ::SetEvent(a->done);
  return 0;
}

}  // namespace

namespace {
std::atomic<fatal_handler_t> fatal_handler{nullptr};
}

void set_fatal_handler(fatal_handler_t handler) { fatal_handler = handler; }

// The log is written before the window opens, so the entry exists even if no window can be shown.
// The window gets its own thread and message queue, so waiting here dispatches none of the failing
// thread's posted messages.
void trace_fail(const char* signature, const char* expression) {
  if (fatal_handler_t handler = fatal_handler) handler(signature, expression);
  std::string message = std::string(expression) + "\r\n" + signature;
  write_error_log(message);
  handle_t done(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  error_window_args_t args{message, trace_dump(), done.get()};
  // Without the event or the thread there is nothing to wait for, and the process ends straight
  // away.
  if (done) {
    handle_t thread(::CreateThread(nullptr, 0, error_window_thread, &args, 0, nullptr));
    if (thread) ::WaitForSingleObject(done.get(), INFINITE);
  }
  quick_exit_process(fatal_exit_code);
}

}  // namespace g_t
