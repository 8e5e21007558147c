// Trackbar: mouse, wheel, tooltip texts and painting. UI thread.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/device/device_loss.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/widgets/controls/trackbar.h"
#include "ui/widgets/wheel.h"

namespace g_t {

// Handles the slider's mouse and wheel input, asks the parent for tooltip texts and paints through
// a back buffer. A press anywhere inside the margins moves the thumb there and starts a drag,
// during which dragging keeps set_pos calls from elsewhere out. The parent is told of each change
// while the drag runs and once more at its end. Painting reads the same state, so the handlers
// only change it and invalidate the window.
LRESULT trackbar_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_LBUTTONDOWN:
      if (hit_test(x, y) != outside) {
        // Set before the position is sent, so the parent already gets this first message as part
        // of a drag.
        dragging = true;
        ::SetCapture(handle.get());
        set_pos_(pos_at(x), true, true);  // told even when the position stays
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      break;
    case WM_MOUSEMOVE: mouse_move(x, y); break;
    case WM_LBUTTONUP:
      if (dragging) {
        // Cleared first, since set_pos does nothing while a drag is on.
        dragging = false;
        set_pos(pos_at(x), true, true);  // the drag's end goes out with wParam 0
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      ::ReleaseCapture();
      break;
    // Also reached when another window takes the capture; the drag then ends where it is, with no
    // closing message to the parent.
    case WM_CAPTURECHANGED:
      dragging = false;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_RBUTTONUP:
      if (rclick_msg) ::SendMessageW(parent, rclick_msg, 0, 0);
      break;
    case WM_MOUSELEAVE:
      tooltips->hide();
      // Lets the tip appear again when the pointer comes back at the same position.
      last_tip_pos = -1;
      last_hit = outside;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSEWHEEL: wheel(wparam, lparam); break;
    case WM_NCHITTEST: {
      // The margins let clicks through to the window below.
      POINT p = {x, y};
      ::ScreenToClient(handle.get(), &p);
      if (hit_test(p.x, p.y) == outside) return HTTRANSPARENT;
      break;
    }
    case WM_SIZE: resize_back_buffer(back_dc); break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(handle.get(), &ps);
      render(dc);
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
  }
  return default_message(message, wparam, lparam);
}

void trackbar_t::mouse_move(int x, int y) {
  if (dragging) set_pos_(pos_at(x), false, true);
  const hit_t h = hit_test(x, y);
  if (h != last_hit) {
    last_hit = h;
    track_leave();
  }
  const int p = pos_at(x);
  // Windows also sends moves when the pointer stands still; the parent is asked for a text only
  // when the position under the pointer changes.
  if (p == last_tip_pos) return;
  last_tip_pos = p;
  POINT screen = {x, 0};
  ::ClientToScreen(handle.get(), &screen);
  show_tip(p, screen.x);
}

void trackbar_t::show_tip(int position, int screen_x) {
  if (!tip_msg) return;
  wchar_t text[512] = {};
  ::SendMessageW(parent, tip_msg, position, reinterpret_cast<LPARAM>(text));
  // The parent writes into the buffer, so the end is forced here; a text left empty means no tip.
  text[511] = 0;
  if (!text[0]) return;
  POINT top = {0, 0};
  ::ClientToScreen(handle.get(), &top);
  tooltips->popup(text, screen_x, top.y, 0, false);
}

void trackbar_t::wheel(WPARAM wparam, LPARAM) {
  // wheel_rest and wheel_dir carry the state between messages, so turns smaller than a notch can
  // return 0 here.
  int notches = take_wheel_notches(GET_WHEEL_DELTA_WPARAM(wparam), wheel_rest, wheel_dir);
  if (notches == 0) return;
  if (wheel_inverted) notches = -notches;
  const int old = pos;
  // Turning the wheel away from the user lowers the position: two notches take 50 to 48, or to 52
  // when inverted.
  set_pos(pos - notches, false, true);
  // No tip at the ends of the range or during a drag, where the position did not move.
  if (pos == old || !tip_msg) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  show_tip(pos, cursor.x);
}

void trackbar_t::render(HDC dc) {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  // The render target is shared through dx11_t, so it is bound to this slider's buffer at every
  // paint and its transform is reset. The finished picture is copied in one go, which avoids
  // flicker.
  rt->BindDC(back_dc.dc.get(), &rc);
  rt->BeginDraw();
  rt->SetTransform(D2D1::Matrix3x2F::Identity());
  draw(rt, rc);
  end_draw(rt);
  ::BitBlt(dc, 0, 0, rc.right, rc.bottom, back_dc.dc.get(), 0, 0, SRCCOPY);
}

void trackbar_t::draw(ID2D1RenderTarget* target, const RECT& rc) {
  dx11_t* dx = dx11_t::inst();
  fill_rect(target, &rc, dx->d2d_back_brush.get());
  const int w = rc.right, h = rc.bottom, top = margin, bottom = h - margin, left = thumb_left();
  if (wedge == 0) {
    draw_line(target, margin + thumb_w / 2, h / 2, w - thumb_w / 2 - margin + 1, h / 2);
    // The highlighted stretch runs from the side of position 0 up to the thumb, so it changes
    // sides when reversed.
    RECT covered = reversed ? RECT{left + thumb_w, top, w - margin, bottom} : RECT{margin, top, left, bottom};
    fill_rect(target, &covered, dx->d2d_hover_brush.get());
    RECT knob = {left, top, left + thumb_w, bottom};
    fill_rect(target, &knob, (dragging ? dx->d2d_face_d_brush : dx->d2d_face_brush).get());
    return;
  }
  POINT start = {margin + thumb_w / 2, bottom}, far_top = {w - thumb_w / 2 - margin, top},
        far_bottom = {w - thumb_w / 2 - margin, bottom};
  fill_triangle(target, &start, &far_top, &far_bottom, false, color_t::face);
  // The filled part reaches the hypotenuse above the thumb's centre; without a track there is none.
  const int track = w - 2 * margin - thumb_w;
  if (track <= 0) return;
  const int centre = left + thumb_w / 2;
  // The height grows with the thumb's offset: at h 40, margin 4, track 480 and offset 120 it is 32
  // * 120 / 480 = 8, so the edge lies at y = 40 - 8 - 4 = 28, 8 above the bottom at 36.
  POINT edge = {centre, h - (h - 2 * margin) * (left - margin) / track - margin}, foot = {centre, bottom};
  fill_triangle(target, &start, &edge, &foot, false, color_t::hover);
}

}  // namespace g_t
