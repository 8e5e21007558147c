// The key pane's capture field: turns the next key, button release, double click or wheel turn into the
// pending input, and draws it. UI thread.
#include "settings/general/config_pain_key.h"

#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/text_utils.h"
#include "core/async/message_loop.h"

namespace g_t {

// Records one input at a time for the key pane and shows it in the capture field. edit_proc hands
// the field's messages to on_message_edit, which sends keys straight to capture() and mouse input
// through capture_mouse(), where releases that belong to focusing or to a double click are
// dropped. capture() adds the modifiers held at that moment and replaces `pending` only if the
// input has a text, so pressing Shift alone keeps the previous one. The pane's add() later reads
// `pending`.
void config_pain_key_t::capture(UINT code, int sub_cmd, bool alt) {
  key_t input;
  input.message = static_cast<int32_t>(code);
  input.subcode = sub_cmd;
  input.shift = is_shift_down() ? 1 : 0;
  input.ctrl = is_ctrl_down() ? 1 : 0;
  input.alt = alt || is_alt_down() ? 1 : 0;
  wchar_t text[key_text_capacity];
  input.to_str(text);
  if (!text[0]) return;  // a modifier alone
  ::SetWindowTextW(add_edit, text);
  pending = input;
  ::InvalidateRect(add_edit, nullptr, TRUE);
}

// A double click in the focused field arrives as release, double click, release. The first release
// is captured as a click, the double click replaces it and sets skip_release, and the last release
// is swallowed. Without that flag the field would end up showing a single click.
void config_pain_key_t::capture_mouse(UINT message, int sub_cmd) {
  if (focus_arrived && message == WM_LBUTTONUP) {
    focus_arrived = false;  // the click that focused the field
    return;
  }
  // Any other mouse input ends the wait for the focusing click's release, so a later left click is
  // captured.
  focus_arrived = false;
  if (::GetFocus() != add_edit) return;
  if (skip_release) {
    skip_release = false;
    return;
  }
  capture(message, sub_cmd, false);
  if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK ||
      message == WM_XBUTTONDBLCLK)
    skip_release = true;
}

LRESULT config_pain_key_t::on_message_edit(UINT message, WPARAM wparam, LPARAM lparam) {
  // Done before the switch, so that the click itself brings the focus to the field.
  if (is_mouse_message(message) && ::GetFocus() != add_edit) {
    set_focus_t::set_focus(add_edit);
    ::InvalidateRect(add_edit, nullptr, TRUE);
  }
  switch (message) {
    case WM_SETFOCUS:
      focus_arrived = true;
      ::InvalidateRect(add_edit, nullptr, TRUE);
      break;
    case WM_KILLFOCUS:
      ::InvalidateRect(add_edit, nullptr, TRUE);
      break;
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      capture_mouse(message, 0);
      break;
    case WM_MOUSEWHEEL:
      // Only the direction is kept: a delta of 120 gives 1, and -240 gives -1.
      capture_mouse(message, GET_WHEEL_DELTA_WPARAM(wparam) > 0 ? 1 : -1);
      break;
    case WM_XBUTTONUP:
    case WM_XBUTTONDBLCLK:
      // The high word says which X button was used, so the two can be bound separately.
      capture_mouse(message, HIWORD(wparam));
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Bit 30 is set when the key was already down before this message.
      if (lparam & (1 << 30)) break;  // a held key repeating
      focus_arrived = false;
      // Both key messages are stored as WM_KEYDOWN, with the Alt flag set for WM_SYSKEYDOWN, so a
      // binding has one message code whether or not Alt is held.
      capture(WM_KEYDOWN, static_cast<int>(wparam), message == WM_SYSKEYDOWN);
      break;
    case WM_CHAR:
      return 0;
    case WM_SYSCOMMAND:
      // Keeps a press of Alt from opening the window menu while a key is being captured. The low
      // four bits are masked off because the system uses them itself.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_PAINT:
      paint_edit();
      return 0;
  }
  return ::DefSubclassProc(add_edit, message, wparam, lparam);
}

void config_pain_key_t::paint_edit() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(add_edit, &ps);
  RECT rc;
  ::GetClientRect(add_edit, &rc);
  const bool focused = ::GetFocus() == add_edit;
  // With the focus, white over black leaves a two-pixel black frame.
  if (focused) {
    ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    RECT inner = {rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    ::FillRect(dc, &inner, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  } else {
    ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  wchar_t text[key_text_capacity];
  pending.to_str(text);
  const wchar_t* shown = text[0] ? text : focused ? L"Press any key..." : L"Please click...";
  HGDIOBJ old = ::SelectObject(dc, font.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, RGB(0, 0, 0));
  RECT area = {rc.left + 4, rc.top, rc.right - 4, rc.bottom};
  ::DrawTextW(dc, shown, -1, &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  ::SelectObject(dc, old);
  ::EndPaint(add_edit, &ps);
}

// `self` is the pane pointer given to SetWindowSubclass. The scope lasts until the handler has
// returned.
LRESULT CALLBACK config_pain_key_t::edit_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                              DWORD_PTR self) {
  auto* pane = reinterpret_cast<config_pain_key_t*>(self);
  wid_scope_t scope(window_index_of(pane->mw));
  return call_for_loop([&] { return pane->on_message_edit(message, wparam, lparam); });
}

}  // namespace g_t
