// 32-bit smoke check of the main program: a second start forwarded to a stand-in instance; unless told
// --forward-only, also a whole first start (its window or fatal report, mutex, a second start towards it,
// the settings its quit writes). Main thread; the stand-in instance pumps on a thread of its own.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "core/app/app_window.h"
#include "tests/support/main_program_names.h"
#include "tests/support/process.h"
#include "tests/support/sandbox.h"
#include "tools/x86_smoke/smoke_check.h"

namespace {

using g_t::smoke::check_report_t;
using g_t::smoke::emulated_process_ms;
using g_t::test::main_program_names_t;
using g_t::test::process_t;
using g_t::test::sandbox_t;

const wchar_t* main_exe = L"velkin_player_x86.exe";

std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// Plays the running first instance (mutex and application window) for a second start of the real
// program, and keeps what it forwards.
class forward_receiver_t {
 public:
  explicit forward_receiver_t(const main_program_names_t& names)
      : names_(names), received_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] { run(ready); });
    ::WaitForSingleObject(ready, INFINITE);
    ::CloseHandle(ready);
  }
  ~forward_receiver_t() {
    ::PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    ::CloseHandle(received_);
  }
  bool wait_received(DWORD ms) const { return ::WaitForSingleObject(received_, ms) == WAIT_OBJECT_0; }
  // Valid once wait_received() returned true.
  ULONG_PTR tag = 0;
  DWORD bytes = 0;
  std::wstring text;

 private:
  void run(HANDLE ready) {
    thread_id_ = ::GetCurrentThreadId();
    HANDLE mutex = ::CreateMutexW(nullptr, TRUE, names_.mutex.c_str());
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = names_.cls.c_str();
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowW(names_.cls.c_str(), names_.title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 16, 16,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    MSG m;
    ::PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the owner may post WM_QUIT
    ::SetEvent(ready);
    while (::GetMessageW(&m, nullptr, 0, 0) > 0) ::DispatchMessageW(&m);
    ::DestroyWindow(window);
    ::UnregisterClassW(names_.cls.c_str(), ::GetModuleHandleW(nullptr));
    ::CloseHandle(mutex);
  }
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<forward_receiver_t*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == WM_COPYDATA && self && ::WaitForSingleObject(self->received_, 0) == WAIT_TIMEOUT) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      self->tag = cds->dwData;
      self->bytes = cds->cbData;
      self->text.assign(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
      ::SetEvent(self->received_);
      return 1;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }

  main_program_names_t names_;
  HANDLE received_;
  std::thread thread_;
  DWORD thread_id_ = 0;
};

// The reply of a window to a WM_COPYDATA with this data word and a command line; ~0 when it did not answer.
DWORD_PTR send_command_line(HWND window, ULONG_PTR tag) {
  wchar_t text[] = L"prog.exe /p nothing";
  COPYDATASTRUCT cds = {tag, sizeof text, text};
  DWORD_PTR result = 0;
  if (!::SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 60000, &result))
    return ~DWORD_PTR{0};
  return result;
}

// Whether the process shows a main window that has opened its first folder (its title is the folder's
// name then, no longer the program's).
bool has_ready_main_window(DWORD process_id) {
  for (HWND h = nullptr; (h = ::FindWindowExW(nullptr, h, L"main_window_t", nullptr)) != nullptr;) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(h, &owner);
    wchar_t title[64] = {};
    ::GetWindowTextW(h, title, 64);
    if (owner == process_id && ::IsWindowVisible(h) && std::wstring(title) != L"velkin player") return true;
  }
  return false;
}

BOOL CALLBACK append_text(HWND child, LPARAM all) {
  wchar_t text[2048] = {};
  ::GetWindowTextW(child, text, 2048);
  reinterpret_cast<std::wstring*>(all)->append(text);
  return TRUE;
}

// The texts of a window's children, one after the other.
std::wstring texts_of(HWND window) {
  std::wstring all;
  ::EnumChildWindows(window, append_text, reinterpret_cast<LPARAM>(&all));
  return all;
}

// What the second start sent to the stand-in instance, and how it ended.
void check_forward(check_report_t& report, const forward_receiver_t& receiver, process_t& forwarding,
                   const std::wstring& forward_cmd) {
  report.check(receiver.wait_received(emulated_process_ms), "a second start forwards to the running instance");
  report.check(receiver.tag == g_t::forwarded_cmd_line_tag, "the forward carries the forwarding tag");
  report.check(receiver.bytes == (forward_cmd.size() + 1) * sizeof(wchar_t) && receiver.text == forward_cmd + L'\0',
               "the forward carries the whole command line with its terminating NUL");
  DWORD code = 0xFFFF;
  report.check(forwarding.wait(emulated_process_ms, &code) && code == 0, "the forwarding start ends with 0");
}

void write_utf16_ini(const std::wstring& path, const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) bytes += std::string{c, '\0'};
  g_t::test::write_file_bytes(path, bytes);
}

}  // namespace

// Checks a second start forwarding to a stand-in first instance; with no argument also a real first
// start (its window or fatal report, its mutex, a second start towards it, its quit).
int wmain(int argc, wchar_t** argv) {
  check_report_t report;
  const bool forward_only = argc > 1 && std::wstring(argv[1]) == L"--forward-only";

  // A second start towards a stand-in first instance, emulated alongside the real first start.
  sandbox_t forward_box("x86_fwd");
  main_program_names_t forward_names(forward_box.app_name());
  forward_receiver_t receiver(forward_names);
  std::wstring forward_exe = forward_box.install_main_program();
  std::wstring forward_cmd = quoted(forward_exe) + L" /V \"C:\\pics\\a b.jpg\" c.jpg";
  process_t forwarding;
  report.check(forwarding.start(forward_exe, forward_cmd), "a second start towards a stand-in instance starts");

  if (forward_only) {
    check_forward(report, receiver, forwarding, forward_cmd);
    return report.exit_code();
  }

  sandbox_t box("x86_main");
  box.make_user_dir();
  write_utf16_ini(box.user_dir() + L"config.ini", "[application]\r\nver=2\r\ndpi=120\r\n");
  main_program_names_t names(box.app_name());
  const std::wstring main_path = box.install_main_program();

  // The first window needs a Direct3D device. The emulation may have no 32-bit graphics driver: the
  // program then stops in its fatal report at the device, and the checks that need the running
  // instance are left out.
  // The emulated 32-bit loader also brings a new process down now and then in its first minutes (faults
  // inside its system-call layer, in threads started during start-up; the 64-bit build runs the same
  // code without fault). A first start that ends before it shows its first window or its fatal report
  // is started again, three starts at most, and each such end is printed.
  std::unique_ptr<process_t> first;
  HWND fatal = nullptr;
  bool shown = false, started = false;
  for (int attempt = 1; attempt <= 3 && !shown; ++attempt) {
    first = std::make_unique<process_t>();
    if (!(started = first->start(main_path))) break;
    g_t::test::wait_until(emulated_process_ms, [&] {
      fatal = g_t::test::wait_for_window(L"trace_abort", nullptr, 0, first->id());
      shown = fatal || has_ready_main_window(first->id());
      return shown || first->wait(0);
    });
    if (!shown) std::printf("retry: the first start (start %d) ended before it showed its first window\n", attempt);
  }
  report.check(started, "the first start starts");
  HWND app = g_t::test::wait_for_window(names.cls.c_str(), names.title.c_str(), 0, first->id());
  if (!report.check(app != nullptr, "the first start makes its application window")) {
    if (fatal) std::printf("  its fatal report: %ls\n", texts_of(fatal).c_str());
    return report.exit_code();
  }
  report.check(g_t::test::mutex_exists(names.mutex), "the first start holds its mutex");
  report.check(shown, "the first start shows its first window or stops in its fatal report");
  const bool running = !fatal;
  if (fatal) {
    const std::wstring text = texts_of(fatal);
    if (!report.check(text.find(L"D3D11CreateDevice") != std::wstring::npos,
                      "a fatal report of the first start names the missing Direct3D device"))
      std::printf("  its fatal report: %ls\n", text.c_str());
    first->kill();
    std::puts("skipped: the running instance's checks (no Direct3D device under the emulation)");
  } else {
    report.check(send_command_line(app, g_t::forwarded_cmd_line_tag) == 1,
                 "its window takes a command line sent with the forwarding tag");
    report.check(send_command_line(app, 7) == 0, "its window refuses data sent with another tag");

    process_t second;
    std::wstring exe = box.dir() + main_exe;
    report.check(second.start(exe, quoted(exe) + L" /v x y"), "a second start starts");
    DWORD code = 0xFFFF;
    report.check(second.wait(emulated_process_ms, &code) && code == 0, "the second start ends with 0");
    report.check(!first->wait(0), "the first instance runs on after the second start");
  }

  check_forward(report, receiver, forwarding, forward_cmd);
  if (!running) return report.exit_code();

  ::PostThreadMessageW(::GetWindowThreadProcessId(app, nullptr), WM_QUIT, 4, 0);
  DWORD code = 0xFFFF;
  report.check(first->wait(emulated_process_ms, &code) && code == 4, "a quit ends the first instance with its code");
  report.check(!g_t::test::mutex_exists(names.mutex), "the ended instance has released its mutex");
  std::wstring config = box.user_dir() + L"config.ini";
  wchar_t dpi[16] = {};
  ::GetPrivateProfileStringW(L"application", L"dpi", L"", dpi, 16, config.c_str());
  report.check(std::wstring(dpi) == L"120", "the quit keeps the setting it read from config.ini");
  report.check(::GetPrivateProfileIntW(L"mw", L"mw_width", 0, config.c_str()) == 800,
               "the quit writes the default it added to config.ini");
  report.check(g_t::test::read_file_bytes(box.user_dir() + L"keys.ini").substr(0, 2) == "\xFF\xFE",
               "the quit writes keys.ini as UTF-16");
  report.check(g_t::test::read_file_bytes(box.user_dir() + L"ds_filters.ini").substr(0, 2) == "\xFF\xFE",
               "the quit writes ds_filters.ini as UTF-16");
  return report.exit_code();
}
