// The hidden application window of the main program. UI thread.
#include "core/runtime/app_window.h"

#include <commctrl.h>

#include <cwchar>

#include "core/runtime/app_name.h"
#include "core/runtime/cmd_line.h"
#include "core/runtime/trace.h"

namespace g_t {

app_window_t* app_window_t::inst() {
  static app_window_t window;
  return &window;
}

app_window_t::app_window_t() {
  TRACE_ENTER();
  std::wstring win_class_name = make_app_derived_name(L"", L"_app_window_t", class_name_capacity);
  std::wstring win_name = make_app_derived_name(L"", L"_app_window");
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = module;
  wc.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  wc.lpszClassName = win_class_name.c_str();
  ::RegisterClassW(&wc);
  TRACE((handle_ = ::CreateWindowW(win_class_name.c_str(), win_name.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, 16, 16, nullptr, nullptr, module, nullptr)) != nullptr);
  ::SetWindowSubclass(handle_, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

app_window_t::~app_window_t() {
  ::RemoveWindowSubclass(handle_, subclass_proc, 1);
  ::DestroyWindow(handle_);
}

LRESULT CALLBACK app_window_t::subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  return reinterpret_cast<app_window_t*>(self)->on_message(msg, wp, lp);
}

bool app_window_t::read_forwarded_text(const COPYDATASTRUCT* data, std::wstring& text) {
  if (!data || !data->lpData || data->cbData < sizeof(wchar_t)) return false;
  const auto* chars = static_cast<const wchar_t*>(data->lpData);
  size_t limit = data->cbData / sizeof(wchar_t);
  text.assign(chars, wcsnlen(chars, limit));
  return true;
}

void app_window_t::do_cmd_line(const wchar_t* text) { g_t::do_cmd_line(text); }

LRESULT app_window_t::on_message(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    std::wstring text;
    if (data && data->dwData == forwarded_cmd_line_tag && read_forwarded_text(data, text)) {
      do_cmd_line(text.c_str());
      return 1;
    }
  }
  return ::DefSubclassProc(handle_, msg, wp, lp);
}

}  // namespace g_t
