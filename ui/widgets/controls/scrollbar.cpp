// Scroll bar: creation, positions and geometry. UI thread.
#include "ui/widgets/controls/scrollbar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/base/trace.h"
#include "ui/device/step.h"
#include "ui/widgets/gesture.h"

namespace g_t {

// Keeps a position in 0 .. size - 1 and converts between it and pixels along the bar. Position
// changes go through set_pos, which clamps, stores, tells the parent and repaints; resizing and
// touch pans end there too. The thumb length depends on the client length, the thickness and the
// size, and set_size is where it is worked out. Hit testing derives the parts from pos each time,
// so no thumb offset has to be kept in step.
scrollbar_t::scrollbar_t(main_window_base_t* mw, HWND parent, bool horizontal)
    : mw(mw), parent(parent), horizontal(horizontal) {
  TRACE_ENTER();
  create_child(L"scrollbar_t", parent);
  PROG_AS("::SetWindowPos( handle, nullptr, 0, 0, 100, 100, SWP_NOMOVE|SWP_NOZORDER );",
          ::SetWindowPos(handle.get(), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER));
  PROG_AS("::ShowWindow( handle, SW_SHOW );", ::ShowWindow(handle.get(), SW_SHOW));
}

scrollbar_t::~scrollbar_t() {
  // The glow was attached with this window's handle, so it is let go before the window is.
  release_glow();
  destroy();
}

void scrollbar_t::reset() {
  // Pulls pos to 0, which the parent hears of unless pos was 0 already.
  set_size(1);
  pressed = hover = none;
  grab = 0;
  press_time = 0;
  repeats = 0;
  release_glow();
}

void scrollbar_t::release_glow() {
  // The field is emptied before release() runs, so a nested call finds null and cannot release the
  // same glow twice.
  if (shadow) std::exchange(shadow, nullptr)->release();
}

void scrollbar_t::set_size(int n) {
  size = std::max(1, n);
  const int m = get_moving_width();
  // log2 keeps powers of two exact: 2 positions take 102 pixels, 32 take 512.
  thumb = size == 1 ? m : m - static_cast<int>(1024.0 * std::log2(static_cast<double>(size)) / 10.0);
  // Many positions on a short track give a negative length: 300 pixels and 32 positions make 300 -
  // 512 = -212, raised here to the thickness.
  thumb = std::max(thumb, thickness);
  // With pos 80 and the size cut to 50, pos becomes 49 and the parent is told; a pos still in
  // range sends nothing.
  set_pos(pos);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void scrollbar_t::show(bool visible_now) {
  ::ShowWindow(handle.get(), visible_now ? SW_SHOW : SW_HIDE);
  visible = visible_now;
}

int scrollbar_t::client_length() const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  return horizontal ? rc.right : rc.bottom;
}

int scrollbar_t::get_moving_width() const { return client_length() - 2 * thickness + 1; }

int scrollbar_t::to_disp(int position) const {
  // A single position would divide by zero below.
  if (size == 1) return 0;
  return static_cast<int>(static_cast<int64_t>(get_moving_width() - thumb) * position / (size - 1));
}

int scrollbar_t::from_disp(int offset) const {
  const int room = get_moving_width() - thumb;
  // The thumb fills the track, as it does with one position. Otherwise the result is not clamped:
  // an offset past the track gives a position out of range, which set_pos brings back.
  if (room == 0) return 0;
  return static_cast<int>(static_cast<int64_t>(size - 1) * offset / room);
}

void scrollbar_t::set_pos(int position, bool force) {
  position = std::clamp(position, 0, size - 1);
  if (!force && position == pos) return;
  // Stored before notify, because the parent's handler runs inside that call and has to find the
  // new position.
  pos = position;
  notify();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// Unlike with a system scroll bar, lParam is this object and not a window handle, and the high
// word of wParam carries no position: the parent reads pos from the object.
void scrollbar_t::notify() {
  ::SendMessageW(parent, horizontal ? WM_HSCROLL : WM_VSCROLL, SB_THUMBTRACK, reinterpret_cast<LPARAM>(this));
}

void scrollbar_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  thickness = scale(16);
}

scrollbar_t::hit_t scrollbar_t::hit_test(int x, int y) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  POINT p = {x, y};
  if (!::PtInRect(&rc, p)) return none;
  const int c = horizontal ? x : y;
  for (int part = first_arrow; part <= second_arrow; ++part) {
    RECT r;
    get_rect(static_cast<hit_t>(part), &r);
    const int lo = horizontal ? r.left : r.top, hi = horizontal ? r.right : r.bottom;
    // The first match wins, so the pixel shared by the thumb at its end and the second arrow
    // counts as thumb.
    if (c >= lo && c < hi) return static_cast<hit_t>(part);
  }
  return none;
}

void scrollbar_t::get_rect(hit_t part, RECT* out) const {
  *out = {0, 0, 0, 0};
  if (part < first_arrow || part > second_arrow) return;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int length = horizontal ? rc.right : rc.bottom, t = thickness, d = to_disp(pos);
  // The fourth part is -1 long when the thumb is at its end: the thumb then overlaps the second arrow.
  const int lengths[5] = {t, d, thumb, length - thumb - 2 * t - d, t};
  int start = 0;
  for (int i = 0; i < part; ++i) start += lengths[i];
  const int end = start + lengths[part];
  *out = horizontal ? RECT{start, rc.top, end, rc.bottom} : RECT{rc.left, start, rc.right, end};
}

POINT scrollbar_t::on_pan_gesture(UINT, WPARAM, LPARAM gesture, POINT& start, POINT& start_pos,
                                  scrollbar_t* horizontal_bar, scrollbar_t* vertical_bar, int divisor) {
  GESTUREINFO info;
  if (!read_gesture(gesture, &info)) return {0, 0};
  return pan_gesture(info, start, start_pos, horizontal_bar, vertical_bar, divisor);
}

POINT scrollbar_t::pan_gesture(const GESTUREINFO& info, POINT& start, POINT& start_pos, scrollbar_t* horizontal_bar,
                               scrollbar_t* vertical_bar, int divisor) {
  if (info.dwID != GID_PAN) return {0, 0};
  // The caller keeps both anchors for the whole gesture. Each step is measured from them and not
  // from the step before, so cut-off remainders do not add up: from position 20 with divisor 10,
  // 35 pixels to the right give 20 - 3 = 17.
  if (info.dwFlags & GF_BEGIN) {
    start = {info.ptsLocation.x, info.ptsLocation.y};
    if (horizontal_bar) start_pos.x = horizontal_bar->pos;
    if (vertical_bar) start_pos.y = vertical_bar->pos;
  }
  const POINT now = gesture_point(info);
  const int dx = now.x - start.x, dy = now.y - start.y;
  if (horizontal_bar && horizontal_bar->visible) horizontal_bar->set_pos(start_pos.x - dx / divisor);
  if (vertical_bar && vertical_bar->visible) vertical_bar->set_pos(start_pos.y - dy / divisor);
  return {dx, dy};
}

}  // namespace g_t
