// Scroll bar: mouse, arrow repeat, hover glow and painting. UI thread.
#include <windows.h>
#include <windowsx.h>

#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/ui_clock.h"

namespace g_t {

// Turns mouse and timer messages into position changes and paints the bar. A press stores the part
// under the pointer in pressed, which decides what follows: an arrow steps and repeats by timer,
// the thumb is dragged, and the track brings the thumb to the pointer and then grabs it. Button
// release or loss of capture clears pressed and so ends the action. hover is kept apart from
// pressed and drives the colours and the glow around the arrows.
int scrollbar_t::along(LPARAM lparam) const { return horizontal ? GET_X_LPARAM(lparam) : GET_Y_LPARAM(lparam); }

int scrollbar_t::system_arrow() const { return ::GetSystemMetrics(horizontal ? SM_CXHSCROLL : SM_CYVSCROLL); }

LRESULT scrollbar_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The size stays; the call recomputes the thumb for the new client length.
    case WM_SIZE: set_size(size); break;
    case WM_LBUTTONDOWN: press(lparam); break;
    case WM_MOUSEMOVE: move(lparam); break;
    case WM_TIMER: repeat(); break;
    case WM_LBUTTONUP:
      // Only the arrows start the timer, so pressed is tested before it is cleared.
      if (pressed == first_arrow || pressed == second_arrow) ::KillTimer(handle.get(), repeat_timer);
      pressed = none;
      ::ReleaseCapture();
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    // Another window can take the capture without a button-up arriving here; the repeat or drag
    // must end then too.
    case WM_CAPTURECHANGED:
      ::KillTimer(handle.get(), repeat_timer);
      pressed = none;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case WM_MOUSELEAVE:
      // A dragged thumb stays highlighted while the pointer is off the bar.
      if (pressed != thumb_part) {
        hover = none;
        release_glow();
        ::InvalidateRect(handle.get(), nullptr, FALSE);
      }
      break;
    case WM_PAINT: paint(); break;
  }
  return default_message(message, wparam, lparam);
}

void scrollbar_t::press(LPARAM lparam) {
  pressed = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  const int c = along(lparam);
  switch (pressed) {
    case first_arrow:
    case second_arrow:
      ::SetCapture(handle.get());
      ::SetTimer(handle.get(), repeat_timer, 100, nullptr);
      set_pos(pressed == first_arrow ? pos - 1 : pos + 1);
      press_time = ui_now();
      repeats = 0;
      break;
    case track_before:
    case track_after:
      // Centres the thumb on the pointer. With 4 positions, a thumb of 96, 204 pixels of room and
      // arrows of 16, a press at 150 gives offset 150 - 48 - 16 = 86 and position 3 * 86 / 204 =
      // 1.
      set_pos(from_disp(c - thumb / 2 - system_arrow()));
      // The thumb now lies under the pointer: pressing again grabs it. Where the system's arrow size and
      // the bar's thickness differ (another monitor DPI) the second press may land on the track again,
      // so it is sent only once.
      if (!resending_press_) {
        // Both messages run inside this call. The move makes the thumb the hovered part, and the
        // press then sets pressed and grab for the drag.
        resending_press_ = true;
        ::SendMessageW(handle.get(), WM_MOUSEMOVE, 0, lparam);
        ::SendMessageW(handle.get(), WM_LBUTTONDOWN, 0, lparam);
        resending_press_ = false;
      }
      break;
    case thumb_part:
      ::SetCapture(handle.get());
      // move() subtracts the same arrow size again, so it cancels out of the drag. Pressed at 150
      // with the thumb at offset 68 and arrows of 16, grab is 66; at 220 the offset is 220 - 66 -
      // 16 = 138.
      grab = c - to_disp(pos) - system_arrow();
      break;
    default: break;
  }
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void scrollbar_t::move(LPARAM lparam) {
  const hit_t h = hit_test(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  if (pressed == thumb_part) {
    set_pos(from_disp(along(lparam) - grab - system_arrow()));
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  // During a drag, hover and glow stay as they were, whatever part the pointer crosses.
  if (h == hover || pressed == thumb_part) return;
  hover = h;
  RECT arrow;
  get_rect(h, &arrow);
  if ((h == first_arrow && !::IsRectEmpty(&arrow)) || h == second_arrow) {
    ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&arrow), 2);
    shadow_window_t* glow = shadow_window_t::attach(mw, handle.get(), handle.get(), dpi, &arrow, 255);
    // Acts on the old pointer in shadow, so it must come before the new glow is stored there.
    release_glow();
    shadow = glow;
  } else {
    release_glow();
  }
  track_leave();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void scrollbar_t::repeat() {
  if (pressed != first_arrow && pressed != second_arrow) return;
  // One step at the press, then one per 100 ms once the arrow has been held for 1,100 ms.
  const DWORD elapsed = ui_now() - press_time;
  // Also keeps the unsigned subtraction below from wrapping.
  if (elapsed < 1000) return;
  const int k = static_cast<int>((elapsed - 1000) / 100);
  if (k <= repeats) return;
  // Timer messages can be late or merged, so the missed steps are made up: at 1,350 ms k is 3, and
  // with one repeat done the bar moves by 2.
  const int steps = k - repeats;
  set_pos(pressed == first_arrow ? pos - steps : pos + steps);
  repeats = k;
}

void scrollbar_t::paint() {
  paint_direct([this](ID2D1RenderTarget* target, const RECT& rc) {
    dx11_t* dx = dx11_t::inst();
    target->Clear(D2D1::ColorF(D2D1::ColorF::White));
    fill_rect(target, &rc, dx->d2d_back_brush.get());
    // The pressed part keeps its pressed look when the pointer slides off it, and no other part
    // lights up under the pointer while one is pressed.
    auto brush = [&](hit_t part) {
      if (part == pressed) return (part == hover ? dx->d2d_hover_d_brush : dx->d2d_face_d_brush).get();
      if (part == hover) return (pressed == none ? dx->d2d_hover_brush : dx->d2d_face_brush).get();
      return dx->d2d_face_brush.get();
    };
    const int t = thickness, d = to_disp(pos);
    RECT first, second, thumb_rect;
    if (horizontal) {
      first = {0, 0, t, rc.bottom};
      second = {rc.right - t, 0, rc.right, rc.bottom};
      thumb_rect = {t + d, 0, t + d + thumb, rc.bottom};
    } else {
      first = {0, 0, rc.right, t};
      second = {0, rc.bottom - t, rc.right, rc.bottom};
      thumb_rect = {0, t + d, rc.right, t + d + thumb};
    }
    fill_rect(target, &first, brush(first_arrow));
    fill_triangle(target, &first, horizontal ? 0 : 1);
    fill_rect(target, &second, brush(second_arrow));
    fill_triangle(target, &second, horizontal ? 2 : 3);
    // Drawn last, so at the end position the thumb covers the second arrow's edge, in line with
    // hit_test.
    fill_rect(target, &thumb_rect, brush(thumb_part));
  });
}

}  // namespace g_t
