// The hidden application window of the main program. UI thread.
#include "core/app/app_window.h"

#include <commctrl.h>

#include <cwchar>
#include <utility>

#include "core/async/a_sync.h"
#include "core/base/app_name.h"
#include "core/app/cmd_line.h"
#include "core/clients/moving_hatch.h"
#include "core/async/set_focus.h"
#include "core/base/trace.h"
#include "core/base/window_class.h"
#include "core/async/wid_scope.h"
#include "filesys/filesys_t.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

constexpr UINT_PTR focus_timer = 1;
constexpr UINT_PTR watchdog_timer = 2;

std::function<bool()>& transparent_query() {
  static std::function<bool()> query = [] { return true; };
  return query;
}

std::function<void()>& overlay_watchdog() {
  static std::function<void()> watchdog;
  return watchdog;
}

std::function<request_window_t*()>& request_window_provider() {
  static std::function<request_window_t*()> provider;
  return provider;
}

std::function<void()>& session_end() {
  static std::function<void()> save;
  return save;
}

}  // namespace

app_window_t* app_window_t::inst() {
  static app_window_t window;
  return &window;
}

app_window_t::app_window_t() {
  TRACE_ENTER();
  std::wstring class_text = make_app_derived_name(L"", L"_app_window_t", class_name_capacity);
  std::wstring title_text = make_app_derived_name(L"", L"_app_window");
  const wchar_t* win_class_name = class_text.c_str();
  const wchar_t* win_name = title_text.c_str();
  register_plain_window_class(win_class_name);
  window_t& handle = handle_;
  TRACE(handle.reset( ::CreateWindow( win_class_name, win_name, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 16, 16, nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) ));
  ::SetWindowSubclass(handle_.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::SetTimer(handle_.get(), watchdog_timer, 1000, nullptr);
  set_scheduler_window(handle_.get());
}

app_window_t::~app_window_t() {
  ::RemoveWindowSubclass(handle_.get(), subclass_proc, 1);
  handle_.reset();
}

LRESULT CALLBACK app_window_t::subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<app_window_t*>(self)->on_message(msg, wp, lp); });
}

bool app_window_t::read_forwarded_text(const COPYDATASTRUCT* data, std::wstring& text) {
  if (!data || !data->lpData || data->cbData < sizeof(wchar_t)) return false;
  const auto* chars = static_cast<const wchar_t*>(data->lpData);
  size_t limit = data->cbData / sizeof(wchar_t);
  text.assign(chars, wcsnlen(chars, limit));
  return true;
}

void app_window_t::do_cmd_line(const wchar_t* text) { g_t::do_cmd_line(text); }

void app_window_t::set_focus(HWND window) {
  focus_target = window;
  focus_target_shown = ::IsWindowVisible(window) != FALSE;
  ::SetTimer(handle_.get(), focus_timer, 100, nullptr);
}

LRESULT app_window_t::on_message(UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = handle_.get();
  switch (msg) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      std::wstring text;
      if (data && data->dwData == forwarded_cmd_line_tag && read_forwarded_text(data, text)) {
        do_cmd_line(text.c_str());
        return 1;
      }
      break;
    }
    case resume_fiber_message:
      on_resume_fiber_message(lp);
      break;
    case resume_chains_message:
      if (!on_resume_chains_message()) return 0;
      break;
    case overlay_query_message:
      return transparent_query()() ? 1 : 0;
    case WM_QUERYENDSESSION:
      return TRUE;  // the program never holds the session's end up
    case WM_ENDSESSION:
      if (wp && session_end()) session_end()();
      return 0;
    case WM_TIMER:
      if (wp == focus_timer) {
        ::KillTimer(hwnd, focus_timer);
        // A window hidden meanwhile (its pane gave way to another) must not take the keyboard: the keys
        // would go to a window no one sees. The timer may fire late while the thread is busy. A window
        // not yet shown when asked (a new settings window) is still being built and takes it.
        if (!focus_target_shown || ::IsWindowVisible(focus_target)) set_focus_t::set_focus(focus_target);
      } else if (wp == watchdog_timer && overlay_watchdog()) {
        overlay_watchdog()();
      }
      break;
  }
  return ::DefSubclassProc(hwnd, msg, wp, lp);
}

void app_window_t::set_transparent_query(std::function<bool()> query) { transparent_query() = std::move(query); }
void app_window_t::set_overlay_watchdog(std::function<void()> watchdog) { overlay_watchdog() = std::move(watchdog); }
void app_window_t::set_window_for_request(std::function<request_window_t*()> provider) {
  request_window_provider() = std::move(provider);
}
void app_window_t::set_session_end(std::function<void()> save) { session_end() = std::move(save); }

request_window_t* app_window_t::window_for_request() {
  return request_window_provider() ? request_window_provider()() : nullptr;
}

void app_window_t::default_open() {
  TRACE_ENTER();
  request_window_t* mw = window_for_request();
  if (!mw) return;
  path_t path;
  if (filesys_t::inst()->make_path(path, L"")) {
    wid_scope_t scope(mw->window_id());
    // The operation may run on after this returns: it holds its own copies.
    a_sync(1, false) << [mw, path] { mw->open_path_async(path); };
  }
  mw->show_window();
}

bool app_window_t::find_overlay_window() { return moving_hatch_t::find_overlay_window(); }

void app_window_t::restore_window(HWND window, const RECT& rect, bool topmost) {
  moving_hatch_t::restore_window(window, rect, topmost);
}

}  // namespace g_t
