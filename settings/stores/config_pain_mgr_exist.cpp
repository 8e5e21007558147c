// The managers' existence check: the progress window with Cancel, the worker thread that tests the
// untested entries, and the nested message loop the UI thread runs meanwhile. UI thread, but for the
// worker (worker_main, work), which reads the entries' copies and writes their states.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cwchar>

#include "core/async/message_loop.h"
#include "core/base/trace.h"
#include "ui/device/step.h"
#include "settings/stores/config_pain_mgr.h"
#include "settings/frame/config_window.h"
#include "settings/stores/exist_rule.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

namespace {

constexpr int cancel_id = 1, progress_id = 2;
// Worker to progress window: wParam entries done, lParam entry count. Posted, so the worker never
// waits for the UI thread while the UI thread may be waiting for it.
constexpr UINT progress_message = WM_APP + 1;

HWND settings_window() {
  config_window_t* window = config_window_t::current();
  return window ? window->hwnd() : nullptr;
}

// The main window that opened the settings window: closing it would take the settings window and this
// check's pane along under the nested loop.
HWND owner_window() {
  config_window_t* window = config_window_t::current();
  return window && window->mw ? window->mw->get_handle() : nullptr;
}

}  // namespace

std::function<void(config_pain_mgr_t::exist_work_t*, size_t)> config_pain_mgr_t::exist_work_t::after_entry_hook;

config_pain_mgr_t::exist_work_t::exist_work_t(config_pain_mgr_t* owner) : owner(owner) {
  TRACE_ENTER();
  HWND settings = settings_window();
  if (settings) ::EnableWindow(settings, FALSE);
  HWND owner_main = owner_window();
  if (owner_main) ::EnableWindow(owner_main, FALSE);

  const std::wstring class_name = std::wstring(owner->class_name) + L"_exist_work_t";
  WNDCLASSEXW wc = {sizeof wc};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = class_name.c_str();
  ::RegisterClassExW(&wc);  // a second check finds it registered

  RECT around = {};
  if (settings) ::GetWindowRect(settings, &around);
  RECT rect = {(around.left + around.right - 300) / 2, (around.top + around.bottom - 88) / 2, 0, 0};
  rect.right = rect.left + 300;
  rect.bottom = rect.top + 88;
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  ::AdjustWindowRect(&rect, style, FALSE);
  wnd = ::CreateWindowExW(0, class_name.c_str(), L"", style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, settings, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(wnd, "wnd = ::CreateWindowEx( 0, class_name, L\"\", WS_CAPTION | WS_SYSMENU, ... )");
  cancel_btn = ::CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE, 16, 48, 268, 24, wnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(cancel_id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(cancel_btn, "cancel_btn = ::CreateWindowEx( 0, L\"BUTTON\", L\"Cancel\", ... )");
  prog_static = ::CreateWindowExW(0, L"STATIC", L"0 / 0", WS_CHILD | WS_VISIBLE, 16, 16, 268, 16, wnd,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(progress_id)),
                                  ::GetModuleHandleW(nullptr), nullptr);
  TRACE_AS(prog_static, "prog_static = ::CreateWindowEx( 0, L\"STATIC\", L\"0 / 0\", ... )");
  for (HWND control : {cancel_btn, prog_static})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(owner->font.get()), TRUE);

  ::SetWindowSubclass(wnd, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(wnd, SW_SHOW);
  thread.reset(::CreateThread(nullptr, system_call_stack, worker_main, this, stack_reservation, nullptr));
  TRACE_AS(thread, "thread = ::CreateThread( ... )");

  message_loop();
  ::WaitForSingleObject(thread.get(), INFINITE);

  ::ShowWindow(wnd, SW_HIDE);
  if (owner_main) ::EnableWindow(owner_main, TRUE);
  if (settings) {
    ::EnableWindow(settings, TRUE);
    ::SetWindowPos(settings, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  }
}

config_pain_mgr_t::exist_work_t::~exist_work_t() {
  thread.reset();
  ::RemoveWindowSubclass(wnd, subclass_proc, 1);
  ::DestroyWindow(prog_static);
  ::DestroyWindow(cancel_btn);
  ::DestroyWindow(wnd);
}

DWORD WINAPI config_pain_mgr_t::exist_work_t::worker_main(void* self) {
  // Resolving a pin's text goes through the shell.
  const HRESULT com = ::CoInitialize(nullptr);
  static_cast<exist_work_t*>(self)->work();
  leave_thread();  // the shell objects this thread made go before it leaves COM
  if (SUCCEEDED(com)) ::CoUninitialize();
  return 0;
}

void config_pain_mgr_t::exist_work_t::work() {
  const auto& entries = owner->entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!running.load(std::memory_order_relaxed)) return;
    entry_t& entry = *entries[i];
    if (entry.state.load() == not_tested) {
      std::wstring text;
      const bool found = owner->text_to_test(entry, text) && entry_exists(text);
      entry.state.store(found ? exists : missing);
      if (i % 10 == 0) ::PostMessageW(wnd, progress_message, i, static_cast<LPARAM>(entries.size()));
    }
    if (after_entry_hook) after_entry_hook(this, i);
  }
  finish(true);
}

void config_pain_mgr_t::exist_work_t::finish(bool from_worker) {
  if (running.exchange(0) == 0) return;
  if (from_worker)
    ::PostMessageW(owner->hwnd(), WM_QUIT, 0, 0);
  else
    ::PostQuitMessage(0);
}

LRESULT CALLBACK config_pain_mgr_t::exist_work_t::subclass_proc(HWND window, UINT message, WPARAM wparam,
                                                                LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  auto* work = reinterpret_cast<exist_work_t*>(self);
  return call_for_loop([&]() -> LRESULT {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wparam) == cancel_id) work->finish(false);
        break;
      case WM_CLOSE:
        // The close box cancels like the button; the window stays until the check object goes.
        work->finish(false);
        return 0;
      case progress_message: {
        wchar_t text[64];
        std::swprintf(text, 64, L"%d / %d", static_cast<int>(wparam), static_cast<int>(lparam));
        ::SetWindowTextW(work->prog_static, text);
        return 0;
      }
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
  });
}

}  // namespace g_t
