// Toolbar: pointer, clicks, tooltip, glow and painting. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <string>

#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/ui_settings.h"
#include "ui/widgets/menus/toolbar.h"

namespace g_t {

// Turns mouse messages into commands for the parent, and keeps the tooltip, the glow and the
// painted look in step with the pointer. A button-down stores the index under the pointer and
// takes the capture; the matching button-up sends WM_COMMAND only if it lands on the same button.
// hover, pressed and right_pressed are indexes into items, with -1 for none, and paint reads the
// first two to choose each button's look. Apart from WM_PAINT, messages also go on to
// default_message.
LRESULT toolbar_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: mouse_move(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    case WM_LBUTTONDOWN:
      // The capture brings the button-up here even from outside the window, where hit_test gives
      // -1 and the press comes to nothing.
      pressed = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      tooltips->hide();
      ::SetCapture(handle.get());
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_LBUTTONUP: left_button_up(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    case WM_RBUTTONDOWN:
      right_pressed = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
      ::SetCapture(handle.get());
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_RBUTTONUP: right_button_up(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)); break;
    // Comes when another window takes the capture, and also from the ReleaseCapture calls in the
    // button-up handlers. A press that loses the capture must not fire later.
    case WM_CAPTURECHANGED:
      pressed = right_pressed = -1;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSELEAVE:
      hover = -1;
      tooltips->hide();
      tooltips->impl->shown = false;  // the next tooltip waits its full delay again
      release_glow();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_SIZE: resize_back_buffer(back_dc); break;
    case WM_PAINT: paint(); return 0;
  }
  return default_message(message, wparam, lparam);
}

void toolbar_t::mouse_move(int x, int y) {
  const int h = hit_test(x, y);
  if (h == hover) return;
  track_leave();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  // No tooltip appears while the left button is held, even over another button.
  if (h == -1 || pressed != -1)
    tooltips->hide();
  else
    show_tip(h);
  // A button glows when the pointer comes to it from a gap or from outside, not from the next button.
  if (hover == -1 && h != -1 && items[h].state != -1) {
    RECT face;
    get_rect(h, &face);
    ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&face), 2);
    // The glow is placed in screen coordinates, hence the mapping of the face just before.
    shadow_window_t* glow = shadow_window_t::attach(mw, handle.get(), handle.get(), dpi, &face, 255);
    release_glow();
    // Must follow release_glow, which sets shadow to null.
    shadow = glow;
  } else {
    release_glow();
  }
  // Set last, because the glow test above needs the button the pointer came from.
  hover = h;
}

// `index` must be a valid item. A label "Open" whose first binding is named "F5" shows as "Open
// (F5)".
void toolbar_t::show_tip(int index) {
  std::wstring text = items[index].text;
  if (const key_t* key = first_key_binding(items[index].id)) {
    wchar_t name[key_text_capacity];
    key->to_str(name);
    text += L" (";
    text += name;
    text += L")";
  }
  // Cut after the binding is added, so an overlong label loses the binding first.
  if (text.size() > 511) text.resize(511);
  tooltips->popup(text.c_str(), 0, 0, 500, true);
}

void toolbar_t::left_button_up(int x, int y) {
  const int h = hit_test(x, y);
  // Pressed and released on the same enabled button.
  if (h == pressed && pressed >= 0 && pressed < static_cast<int>(items.size()) && items[pressed].state != -1) {
    item_t& item = items[pressed];
    // Flips 0 and 1 before the command is sent, so the parent already finds the new state. A
    // disabled -1 would turn into 0 here, but the test above keeps it out.
    if (item.toggle) item.state = (item.state + 1) % 2;
    ::SendMessageW(parent, WM_COMMAND, item.id, reinterpret_cast<LPARAM>(handle.get()));
  }
  pressed = -1;
  ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void toolbar_t::right_button_up(int x, int y) {
  const int h = hit_test(x, y);
  // A disabled button sends its right-click command too.
  if (h == right_pressed && h >= 0 && h < static_cast<int>(items.size()) && items[h].r_id != 0)
    ::SendMessageW(parent, WM_COMMAND, items[h].r_id, reinterpret_cast<LPARAM>(handle.get()));
  right_pressed = -1;
  ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void toolbar_t::paint() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(handle.get(), &cursor);
  // The pointer is read afresh, so the lit button is right even if no mouse move has updated hover
  // yet.
  const int cur = hit_test(cursor.x, cursor.y);
  paint_back_buffered(back_dc, [&](ID2D1RenderTarget* target, const RECT& client) {
    fill_rect(target, &client, dx11_t::inst()->d2d_back_brush.get());
    if (!image) return;
    const int w = cell();
    const float strip_h = static_cast<float>(image->GetPixelSize().height);
    int x0 = 0;
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      const item_t& item = items[i];
      if (item.image == -1) {
        draw_line(target, x0 + margin_x, margin_x, x0 + margin_x, w - margin_x + 1);
        // Must equal cell_width for a separator, or the buttons after it are painted away from
        // where hit_test finds them.
        x0 += 2 * margin_x + 1;
        continue;
      }
      const bool disabled = item.state == -1;
      color_t color = color_t::face;
      if (!disabled) {
        // While a button is held, only that one may light up: press button 1, drag to 2, and 2
        // stays plain.
        if (i == cur && (pressed == -1 || pressed == hover))
          color = color_t::hover;
        else if (item.state == 1)
          color = color_t::hover;
      }
      // Dragging off a held button lifts it again; a switched-on one looks pressed all the time.
      const bool pressed_look = !disabled && ((pressed == i && hover == i) || item.state == 1);
      const RECT face = {x0 + margin_x, margin_x, x0 + w - margin_x, w - margin_x};
      fill_rect(target, &face, get_def_rt_brush(pressed_look, color));
      // Leaves exactly the icon's square: a cell of 32 less 8 on each side is 16.
      const float inset = static_cast<float>(margin_x + margin_y);
      const D2D1_RECT_F to = {x0 + inset, inset, x0 + w - inset, w - inset};
      const D2D1_RECT_F from = {item.image * strip_h, 0, (item.image + 1) * strip_h, strip_h};
      target->DrawBitmap((disabled ? grey_image : image).get(), to, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                         from);
      x0 += w;
    }
  });
}

}  // namespace g_t
