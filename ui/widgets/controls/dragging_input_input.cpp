// Number field: dragging a digit, the wheel and typing into the edit box. UI thread.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/number_text.h"
#include "ui/widgets/wheel.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {
// Turns mouse, wheel and key messages into changes of the value. A drag runs through press, move
// and release: move only records the distance, from which get_value derives the value, and release
// commits it. A digit key, a point or a double click opens the edit box over the field; its text
// is filtered on every update and taken by end_edit on Enter or when the focus leaves. The parent
// is notified when the value changes, and on every release of the left button.
bool is_digit(WPARAM c) { return c >= L'0' && c <= L'9'; }
}  // namespace

LRESULT dragging_input_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN: press(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
    case WM_MOUSEMOVE: move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); return 0;
    case WM_LBUTTONUP: release(); return 0;
    case WM_RBUTTONDOWN: set_focus_t::set_focus(handle.get()); return 0;
    case WM_MOUSEWHEEL:
      // The wheel comes to the focus wherever the pointer is; away from the field it is the parent's
      // (a scrolled page), not a turn of some digit.
      if (!pointer_inside(lparam)) break;
      wheel(wparam, lparam);
      return 0;
    case WM_KEYDOWN:
      // The virtual key codes of the digit row equal the characters 0 to 9, so the code serves as
      // the text.
      if (is_digit(wparam)) {
        const wchar_t text[2] = {static_cast<wchar_t>(wparam), 0};
        open_edit(text, false);
        return 0;
      }
      break;
    case WM_CHAR:
      if (is_digit(wparam) || wparam == L'.' || (wparam == L'-' && allows_minus())) {
        const wchar_t text[2] = {static_cast<wchar_t>(wparam), 0};
        open_edit(text, false);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: open_edit(format_number(get_value(), decimals).c_str(), true); return 0;
    case WM_COMMAND:
      // EN_UPDATE comes before the box redraws, so a character that is filtered out never shows.
      if (reinterpret_cast<HWND>(lparam) == edit && HIWORD(wparam) == EN_UPDATE) filter_edit_text();
      return 0;
    case WM_SIZE: {
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      ::MoveWindow(edit, 0, 0, rc.right, rc.bottom, FALSE);
      resize_back_buffer(back_dc);
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: ::InvalidateRect(handle.get(), nullptr, FALSE); break;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_PAINT: {
      const look_t now = look();
      const bool same = painted_ && now == painted_look_;
      paint_back_buffered(back_dc, nullptr, [this](HDC dc, const RECT& rc) { draw(dc, rc); }, !same);
      painted_look_ = now;
      painted_ = true;
      return 0;
    }
  }
  return default_message(message, wparam, lparam);
}

void dragging_input_t::press(int x, int y) {
  set_focus_t::set_focus(handle.get());
  start_x = x;
  start_y = y;
  dragging = true;
  drag_dy = 0;
  const int c = column_at(x);
  if (decimals > 0 && c == decimals) {
    press_point();
    return;
  }
  // Undoes column_of_digit: with two decimals, column 3 is digit 2, the units, as the point takes
  // column 2.
  drag_digit = decimals > 0 && c > decimals ? c - 1 : c;
  ::SetCapture(handle.get());
}

void dragging_input_t::press_point() {
  // The point's column holds no digit: the press only focuses the field. (A drag without a digit would
  // change single units, and without the capture it would outlive a release outside the field.)
  drag_digit = -1;
  dragging = false;
}

void dragging_input_t::move(int x, int y) {
  if (!move_point(x) && dragging) {
    const int64_t before = get_value();
    drag_dy = y - start_y;
    // The parent hears of whole steps only: going from 8 to 9 pixels notifies, from 9 to 15 does
    // not. The repaint follows each move all the same, as the digit rolls by pixels.
    if (get_value() != before) notify();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  after_move(x);
}

void dragging_input_t::release() {
  ::ReleaseCapture();
  // Needs drag_digit still set: two steps on the hundreds would otherwise be committed as 2
  // instead of 200. It also zeroes the distance, so the drag is not added a second time.
  set_value(get_value());
  drag_digit = -1;
  dragging = false;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  notify();  // also when nothing changed: the owner commits on release
}

bool dragging_input_t::pointer_inside(LPARAM screen_point) const {
  // Screen coordinates are negative on a monitor left of or above the primary one; these macros
  // keep the sign, which LOWORD and HIWORD would lose.
  POINT p = {GET_X_LPARAM(screen_point), GET_Y_LPARAM(screen_point)};
  ::ScreenToClient(handle.get(), &p);
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  return ::PtInRect(&rc, p) != FALSE;
}

void dragging_input_t::wheel(WPARAM wparam, LPARAM lparam) {
  POINT p = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ScreenToClient(handle.get(), &p);
  int c = column_at(p.x);
  if (decimals > 0) {
    if (c == decimals) return;
    // Skips the point's column as press does: with two decimals, column 3 turns digit 2, a unit of
    // 100 in the mantissa.
    if (c > decimals) --c;
  }
  if (c < 0) return;
  const int notches = take_wheel_notches(GET_WHEEL_DELTA_WPARAM(wparam), wheel_rest, wheel_dir);
  if (notches == 0) return;
  const int64_t before = get_value();
  // One unit per message, however many notches: away from the user lowers the value.
  wheel_step(pow10_saturated(c), notches < 0);
  if (get_value() != before) notify();
}

// The saturated sum cannot wrap round to the other end of the range; set_value then clamps it to
// the limits.
void dragging_input_t::wheel_step(int64_t unit, bool up) { set_value(add_saturated(get_value(), up ? unit : -unit)); }

void dragging_input_t::open_edit(const wchar_t* text, bool select_all) {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  ::MoveWindow(edit, 0, 0, rc.right, rc.bottom, FALSE);
  ::SetWindowTextW(edit, text);
  // An opened value is selected whole, so that the next key replaces it; after a single typed
  // character the caret goes behind it, so that typing continues.
  if (select_all)
    ::SendMessageW(edit, EM_SETSEL, 0, -1);
  else
    ::SendMessageW(edit, EM_SETSEL, 1, 1);
  ::ShowWindow(edit, SW_SHOW);
  // Set before the box gets the focus, so that losing it again finds the edit open.
  editing_ = true;
  set_focus_t::set_focus(edit);
}

void dragging_input_t::filter_edit_text() {
  std::wstring text(::GetWindowTextLengthW(edit) + 1, L'\0');
  text.resize(::GetWindowTextW(edit, text.data(), static_cast<int>(text.size())));
  DWORD sel_start = 0, sel_end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&sel_start), reinterpret_cast<LPARAM>(&sel_end));
  std::wstring kept;
  DWORD removed_before_start = 0, removed_before_end = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (is_digit(c) || c == L'.' || (c == L'-' && allows_minus())) {
      kept += c;
      continue;
    }
    // Keeps the caret at its place in the text: in "12x3" with the caret at 3, the x at index 2
    // counts, and the caret lands at 2 in "123".
    removed_before_start += i < sel_start;
    removed_before_end += i < sel_end;
  }
  // Setting the text below raises EN_UPDATE again; that nested call finds nothing to remove and
  // ends here. Only single characters are judged: "1.2.3" passes and is refused by
  // parse_typed_number.
  if (kept.size() == text.size()) return;
  ::SetWindowTextW(edit, kept.c_str());
  ::SendMessageW(edit, EM_SETSEL, sel_start - removed_before_start, sel_end - removed_before_end);
}

void dragging_input_t::end_edit() {
  // Enter hides the box, which may take its focus: the text is read once.
  if (!editing_) return;
  editing_ = false;
  ::ShowWindow(edit, SW_HIDE);
  wchar_t text[513] = {};
  ::GetWindowTextW(edit, text, 513);
  int64_t typed;
  // An emptied box does parse, as 0. Typed decimals beyond the field's places are cut off.
  if (!parse_typed_number(text, decimals, allows_minus(), &typed)) return;  // not a number: the value stays
  const int64_t old = get_value();
  set_value(typed);
  if (value != old) notify();
}

LRESULT dragging_input_t::on_message_edit(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KILLFOCUS: end_edit(); break;
    case WM_KEYDOWN:
      if (wparam == VK_RETURN) end_edit();
      break;
    case WM_CHAR:
      // A single-line edit box would beep at the Enter character.
      if (wparam == L'\r') return 0;
      break;
  }
  return ::DefSubclassProc(edit, message, wparam, lparam);
}

LRESULT CALLBACK dragging_input_t::subclass_proc_edit(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                      DWORD_PTR data) {
  // The field that create passed to SetWindowSubclass; the destructor removes the subclass, so the
  // pointer does not outlive it.
  auto* self = reinterpret_cast<dragging_input_t*>(data);
  wid_scope_t scope(self->wid);
  return call_for_loop([&] { return self->on_message_edit(message, wparam, lparam); });
}

}  // namespace g_t
