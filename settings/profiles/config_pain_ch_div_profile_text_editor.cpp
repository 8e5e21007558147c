// The profile page's name editor: a small owned window run in a nested message loop. UI thread.
#include <windows.h>

#include <commctrl.h>

#include "core/async/message_loop.h"
#include "core/async/set_focus.h"
#include "core/base/trace.h"
#include "settings/profiles/config_pain_ch_div_profile.h"
#include "ui/device/step.h"
#include "ui/widgets/window.h"

namespace g_t {

namespace {

// Shows a modal name prompt whose constructor returns only when the prompt has ended. It builds
// the window and controls, routes the window's messages to on_message through a subclass and then
// runs message_loop. OK, Cancel and the close box record the answer in `text`, `cancelled` and
// `answered_` and post a quit, which ends this nested loop. The creator reads `text` and
// `cancelled` afterwards, and the destructor removes whatever windows are left.
constexpr DWORD editor_style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

}  // namespace

config_pain_ch_div_profile_t::text_editor_t::text_editor_t(HWND parent, const wchar_t* title,
                                                           const wchar_t* initial_text) {
  TRACE_ENTER();
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW;
  // Win32 takes a system colour index plus one in place of a brush handle.
  options.background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  options.listed = false;
  toolkit_window_t::register_class(L"config_pain_ch_div_profile_t_text_editor_t", options);

  // Starts as the wanted client area, 300 by 93, and is grown by caption and borders. Left and top
  // usually turn negative, so the outer size is taken as a difference.
  RECT frame = {0, 0, client_w, client_h};
  ::AdjustWindowRectEx(&frame, editor_style, FALSE, 0);
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;
  RECT over = {};
  ::GetWindowRect(parent, &over);
  // Centred over the parent: with the parent's left edge at 100, its width 800 and w = 316, x is
  // 100 + 484 / 2 = 342.
  const int x = over.left + (over.right - over.left - w) / 2, y = over.top + (over.bottom - over.top - h) / 2;
  HINSTANCE module = ::GetModuleHandleW(nullptr);
  TRACE_AS(handle = ::CreateWindowExW(0, L"config_pain_ch_div_profile_t_text_editor_t", title, editor_style, x, y, w,
                                      h, parent, nullptr, module, nullptr),
           "handle = ::CreateWindowEx( 0, L\"config_pain_ch_div_profile_t_text_editor_t\", title, WS_CAPTION | "
           "WS_SYSMENU | WS_CLIPCHILDREN, x, y, w, h, parent, nullptr, ::GetModuleHandle( nullptr ), nullptr )");
  font.set(18, 0, nullptr);
  auto control = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int cx, int cy, int cw, int ch, int id,
                     const char* expression) {
    // For a child window the menu argument carries the control id, which comes back in the low
    // word of WM_COMMAND's wparam.
    HWND made = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, cx, cy, cw, ch, handle,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
    TRACE_AS(made, expression);
    ::SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    return made;
  };
  // 2 * 16 + 21 = 53; the buttons end at 77, which leaves the bottom margin of 16 in the client
  // height of 93.
  const int button_y = 2 * margin + edit_h;
  // OK starts at x = 68 and ends at 168; Cancel starts at 184 and ends at 284, one margin from the
  // right edge.
  ok_button = control(L"BUTTON", L"OK", BS_PUSHBUTTON, client_w - 2 * margin - 2 * button_w, button_y, button_w,
                      button_h, id_t::ok_button, "ok_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"OK\", ... )");
  cancel_button = control(L"BUTTON", L"Cancel", BS_PUSHBUTTON, client_w - margin - button_w, button_y, button_w,
                          button_h, id_t::cancel_button,
                          "cancel_button = ::CreateWindowEx( 0, L\"BUTTON\", L\"Cancel\", ... )");
  edit = control(L"EDIT", initial_text, ES_AUTOHSCROLL, margin, margin, client_w - 2 * margin, edit_h, id_t::edit,
                 "edit = ::CreateWindowEx( 0, L\"EDIT\", initial_text, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, ... )");
  set_focus_t::set_focus(edit);
  ::SetWindowSubclass(handle, subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ::ShowWindow(handle, SW_SHOW);

  // The constructor stays here while the user types; `code` is needed only to repeat a quit that
  // was not this window's own.
  const WPARAM code = message_loop();
  if (!answered_) {
    // The program's own quit ended the loop: the name is not given, and the loops outside end too.
    cancelled = true;
    ::PostQuitMessage(static_cast<int>(code));
  }
}

config_pain_ch_div_profile_t::text_editor_t::~text_editor_t() {
  // After the close box the default processing has already destroyed the window and its children,
  // so there is nothing left to take down.
  if (::IsWindow(handle)) {
    ::RemoveWindowSubclass(handle, subclass_proc, 1);
    for (HWND control : {ok_button, cancel_button, edit}) ::DestroyWindow(control);
    ::DestroyWindow(handle);
  }
}

LRESULT config_pain_ch_div_profile_t::text_editor_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == id_t::ok_button) {
        const int length = ::GetWindowTextLengthW(edit);
        // One extra character for the terminating null that GetWindowTextW writes.
        std::wstring typed(static_cast<size_t>(length) + 1, L'\0');
        // Cut to the number of characters really copied, which drops the null and allows for a
        // reported length that was too large.
        typed.resize(static_cast<size_t>(::GetWindowTextW(edit, typed.data(), length + 1)));
        text = typed;
        answered_ = true;
        ::PostQuitMessage(0);
        return 0;
      }
      if (LOWORD(wparam) == id_t::cancel_button) {
        // `text` is left empty on this path.
        cancelled = answered_ = true;
        ::PostQuitMessage(0);
        return 0;
      }
      break;
    case WM_CLOSE:
      cancelled = answered_ = true;
      ::PostQuitMessage(0);
      break;  // the default processing destroys the window
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wparam itself, so they are masked off. Swallowing
      // SC_KEYMENU keeps the Alt key from putting the window into menu mode.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
  }
  return ::DefSubclassProc(handle, message, wparam, lparam);
}

LRESULT CALLBACK config_pain_ch_div_profile_t::text_editor_t::subclass_proc(HWND, UINT message, WPARAM wparam,
                                                                           LPARAM lparam, UINT_PTR, DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<text_editor_t*>(self)->on_message(message, wparam, lparam); });
}

}  // namespace g_t
