// Fixed-point number field: moving the decimal point, its cursor, negative values and the disabled
// look. UI thread.
#include "ui/widgets/controls/dragging_input_float.h"

#include <algorithm>

#include "ui/widgets/controls/number_cells.h"

namespace g_t {

namespace {
// Adds a decimal point that can be dragged sideways, negative values and a veil while disabled to
// the number field. A press on the point's column turns point_drag on; from then on move_point
// takes the moves and rescales the mantissa by tens, so that the number stays the same while its
// places change. The release commits through the base class before the flag is cleared. set_value
// does not clamp: get_value applies the limits, rescaled to the current places.
const dragging_input_t::variant_t fixed_point_variant = {
    L"dragging_input_float_t", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
    "handle = ::CreateWindow( L\"dragging_input_float_t\", L\"\", WS_CHILD|WS_VISIBLE| WS_TABSTOP, x, y, w, h, "
    "parent, NULL, ::GetModuleHandle( nullptr ), nullptr )",
    false};
}  // namespace

dragging_input_float_t::dragging_input_float_t(main_window_base_t* mw, HWND parent, int x, int y, int w, int)
    : dragging_input_t(fixed_point_variant, mw, parent, x, y, w, cell_h) {}

void dragging_input_float_t::set_value(int64_t v) {
  if (rate != 0) {
    // The middle of the distances that take the same whole number of samples.
    int64_t low = v, high = v;
    while (low > 0 && whole_samples(low - 1) == whole_samples(low)) --low;
    while (high < max && whole_samples(high + 1) == whole_samples(high)) ++high;
    // At rate 48000 and no decimals, 20 lies in the run from 15 to 21 and becomes 18.
    v = low + (high - low) / 2;
  }
  value = v;
  drag_dy = 0;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void dragging_input_float_t::press_point() {
  drag_digit = -1;
  // The base's press has already set dragging, but while this flag is on move_point handles the
  // moves, so no digit rolls.
  point_drag = true;
  ::SetCapture(handle.get());
}

bool dragging_input_float_t::move_point(int x) {
  if (!point_drag) return false;
  // Eight pixels to the left add a place: from 2 places, 17 pixels give 2 + 17 / 8 = 4. The lower
  // bound is 1, as at 0 no point would be left to grab; decimals_limit must not be below it.
  const int places = std::clamp(decimals + (start_x - x) / cell_w, 1, decimals_limit);
  if (places == decimals) return true;
  int64_t mantissa = value;
  if (places > decimals) {
    for (int i = decimals; i < places; ++i)
      if (__builtin_mul_overflow(mantissa, int64_t{10}, &mantissa)) return true;  // the places stay
  } else {
    // Fewer places cut digits for good: 12.59 becomes 12.5, and dragging back gives 12.50.
    for (int i = places; i < decimals; ++i) mantissa /= 10;
  }
  // The origin moves by the places taken, or the next move would count the same pixels again.
  start_x -= cell_w * (places - decimals);
  // Must precede set_value, whose snapping reads the places through whole_samples.
  decimals = places;
  set_value(mantissa);
  notify();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  return true;
}

void dragging_input_float_t::after_move(int x) {
  // The point moves sideways, digits up and down.
  int column = point_drag ? decimals : dragging && drag_digit >= 0 ? column_of_digit(drag_digit) : column_at(x);
  if (column != cursor_col) {
    cursor_col = column;
    ::SetCursor(::LoadCursorW(nullptr, decimals > 0 && column == decimals ? IDC_SIZEWE : IDC_SIZENS));
  }
  track_leave();
}

void dragging_input_float_t::wheel_step(int64_t unit, bool up) {
  int64_t next;
  if (__builtin_add_overflow(get_value(), up ? unit : -unit, &next)) next = up ? upper() : lower();
  set_value(next);
}

void dragging_input_float_t::draw_over(HDC dc, const RECT& rc) {
  if (!::IsWindowEnabled(handle.get())) number_cells_t::inst().veil(dc, rc);
}

LRESULT dragging_input_float_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONUP: {
      LRESULT result = dragging_input_t::on_message(message, wparam, lparam);
      point_drag = false;
      return result;
    }
    case WM_MOUSELEAVE:
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      // Matches no column inside the field, so the next move over it sets the cursor again.
      cursor_col = -1;
      return 0;
    case WM_ENABLE: ::InvalidateRect(handle.get(), nullptr, FALSE); break;
  }
  return dragging_input_t::on_message(message, wparam, lparam);
}

}  // namespace g_t
