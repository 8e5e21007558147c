// Trackbar: creation, positions, geometry and touch gestures. UI thread.
#include "ui/widgets/controls/trackbar.h"

#include <algorithm>
#include <cstdint>

#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"
#include "ui/widgets/gesture.h"

namespace g_t {

// Holds a slider position in 0 .. size - 1 and maps it to and from client pixels. The track runs
// between the thumb's centres at both ends; to_disp and from_disp work in offsets along it, while
// thumb_left and pos_at add the margins and the mirroring. Other code moves the slider through
// set_pos, which gives way to a running drag, and the drag itself uses set_pos_. The window is
// shown last in construction, once the render target, back buffer and tooltips its messages use
// are in place.
trackbar_t::trackbar_t(main_window_base_t* mw, HWND parent) : parent(parent), mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  register_class(L"trackbar_t", {});
  PROG_TRACE(handle.reset(::CreateWindowExW(0, L"trackbar_t", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                                            ::GetModuleHandleW(nullptr), nullptr)),
             "handle.reset( ::CreateWindow( L\"trackbar_t\", L\"\", WS_CHILD, 0, 0, 10, 10, parent, nullptr, "
             "::GetModuleHandle( nullptr ), nullptr ) )");
  rt = dx11_t::inst()->d2d_render_target.get();
  back_dc.resize(16, 16);
  tooltips = std::make_unique<tooltips_t>(mw, handle.get());
  subclass();
  ::ShowWindow(handle.get(), SW_SHOW);
}

trackbar_t::~trackbar_t() {
  // The tooltips were made with this window's handle, so they go first.
  tooltips.reset();
  destroy();
}

void trackbar_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  // Only these two lengths are stored; the thumb's place is worked out from them whenever it is
  // needed.
  margin = scale(4);
  thumb_w = scale(12);
  tooltips->change_dpi(new_dpi);
}

void trackbar_t::set_size(int n) {
  size = n;
  pos = std::max(pos, 0);
  // Written directly, so the parent gets no message: pos 800 becomes 499 silently when n is 500.
  pos = std::min(pos, size - 1);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void trackbar_t::set_pos(int p, bool force, bool notify) {
  if (dragging) return;  // the user's thumb wins
  set_pos_(p, force, notify);
}

void trackbar_t::set_pos_(int p, bool force, bool notify) {
  p = std::max(p, 0);
  p = std::min(p, size - 1);
  if (!force && p == pos) return;
  // Stored before the message is sent, because the parent handles it inside the call and the
  // message does not carry the position.
  pos = p;
  if (pos_msg && notify) ::SendMessageW(parent, pos_msg, dragging ? 1 : 0, 0);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

int trackbar_t::moving_size() const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  // At 500 pixels wide with margin 4 and thumb 12, the track is 500 - 2 * (6 + 4) = 480.
  return rc.right - 2 * (thumb_w / 2 + margin);
}

int trackbar_t::to_disp(int p) const {
  // One position has no step to scale by, and size - 1 would divide by zero.
  if (size < 2) return 0;
  return static_cast<int>(static_cast<int64_t>(p) * moving_size() / (size - 1));
}

int trackbar_t::from_disp(int d) const {
  const int length = moving_size();
  if (length <= 0) return 0;  // no track: every pointer means the first position
  return static_cast<int>(static_cast<int64_t>(size - 1) * d / length);
}

int trackbar_t::thumb_left() const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  // Reversed, the thumb is the mirror image of the plain one, so its centre stays under the pointer.
  return reversed ? rc.right - margin - to_disp(pos) - thumb_w : margin + to_disp(pos);
}

// For 101 positions on a 480 pixel track, margin 4 and thumb 12, x = 130 gives offset 120 and
// position 25, or 75 when reversed. Pointers beyond the track, as in a drag outside the window,
// are clamped to the ends.
int trackbar_t::pos_at(int x) const {
  int p = from_disp(x - thumb_w / 2 - margin);
  if (reversed) p = size - p - 1;
  p = std::max(p, 0);
  return std::min(p, size - 1);
}

trackbar_t::hit_t trackbar_t::hit_test(int x, int y) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  ::InflateRect(&rc, -margin, -margin);
  POINT p = {x, y};
  if (!::PtInRect(&rc, p)) return outside;
  const int left = thumb_left();
  // Inside the margins the height no longer matters; x alone tells thumb from track.
  return x >= left && x < left + thumb_w ? thumb : track;
}

POINT trackbar_t::on_pan_gesture(LPARAM gesture, POINT& start, int& start_pos, trackbar_t* bar, bool invert) {
  GESTUREINFO info;
  if (!read_gesture(gesture, &info)) return {0, 0};
  return pan_gesture(info, start, start_pos, bar, invert);
}

POINT trackbar_t::pan_gesture(const GESTUREINFO& info, POINT& start, int& start_pos, trackbar_t* bar, bool invert) {
  if (info.dwID != GID_PAN) return {0, 0};
  if (info.dwFlags & GF_BEGIN) {
    start = {info.ptsLocation.x, info.ptsLocation.y};
    if (bar) start_pos = bar->pos;
  }
  const POINT now = gesture_point(info);
  const POINT v = {now.x - start.x, now.y - start.y};
  // Counted from the start of the pan, so remainders are not lost between steps: 250 pixels to the
  // right from position 50 give 48, or 52 when inverted.
  if (bar) bar->set_pos(start_pos - (invert ? -1 : 1) * v.x / 120, false, true);
  return v;
}

int trackbar_t::on_zoom_gesture(LPARAM gesture, int& start_distance, int& start_pos, trackbar_t* bar) {
  GESTUREINFO info;
  if (!read_gesture(gesture, &info)) return 0;
  return zoom_gesture(info, start_distance, start_pos, bar);
}

int trackbar_t::zoom_gesture(const GESTUREINFO& info, int& start_distance, int& start_pos, trackbar_t* bar) {
  if (info.dwID != GID_ZOOM) return 0;
  // For a zoom the low 32 bits hold the distance between the two fingers.
  const int distance = static_cast<int>(static_cast<DWORD>(info.ullArguments));
  if (info.dwFlags & GF_BEGIN) {
    start_distance = distance;
    if (bar) start_pos = bar->pos;
  }
  const int d = distance - start_distance;
  // Fingers 250 pixels further apart than at the start give 250 / 120 = 2 positions up; pinching
  // goes down alike.
  if (bar) bar->set_pos(d / 120 + start_pos, false, true);
  return d;
}

}  // namespace g_t
