// Number field: the background and the digit drum. UI thread.
#include <cstdint>

#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/number_cells.h"

namespace g_t {

namespace {
// Glyph columns of the digit strip: digits 0-9, then the point and the minus sign.
constexpr int point_glyph = 80, minus_glyph = 88;
}  // namespace

dragging_input_t::look_t dragging_input_t::look() const {
  RECT rc = {};
  ::GetClientRect(handle.get(), &rc);
  return {get_value(), drag_dy, drag_digit, decimals, ::GetFocus() == handle.get(), ::IsWindowEnabled(handle.get()) != FALSE,
          rc.right, rc.bottom};
}

void dragging_input_t::draw(HDC dc, const RECT& rc) {
  using cells_t = number_cells_t;
  const cells_t& cells = cells_t::inst();
  const cells_t::image_t back = ::GetFocus() == handle.get() ? cells_t::back_focus : cells_t::back;
  for (int x = rc.right - cell_w; x > -cell_w; x -= cell_w) cells.draw(dc, back, 16, x, 0);  // the fill slice
  cells.draw(dc, back, 0, 0, 0);                                                              // the left cap

  const int64_t shown = get_value();
  uint64_t rest = shown < 0 ? 0 - static_cast<uint64_t>(shown) : static_cast<uint64_t>(shown);
  // The dragged digit rolls with the mouse, except where the value stops at a limit.
  int offset = 0;
  if (drag_digit >= 0 && shown != upper() && shown != lower()) {
    const int64_t steps = (drag_dy + 7) >> 4;
    offset = static_cast<int>(drag_dy - 16 * steps);
  }
  // A glyph the client area cuts away entirely is not drawn at all.
  auto glyph = [&](int source_x, int x, int y) {
    if (y + cell_h > 0 && y < rc.bottom) cells.draw(dc, cells_t::digits, source_x, x, y);
  };
  auto x_of = [&rc](int column) { return static_cast<int>(rc.right) - cell_w - cell_w * column; };
  int column = 0;
  bool point_drawn = decimals <= 0;
  for (int64_t digit = 0;; ++digit) {
    if (!point_drawn && digit == decimals) {
      glyph(point_glyph, x_of(column++), 0);
      point_drawn = true;
    }
    const int d = static_cast<int>(rest % 10), y = digit == drag_digit ? offset : 0, x = x_of(column++);
    glyph((d + 1) % 10 * cell_w, x, y - cell_h);
    glyph(d * cell_w, x, y);
    glyph((d + 9) % 10 * cell_w, x, y + cell_h);
    rest /= 10;
    if (rest == 0 && point_drawn) break;
  }
  if (shown < 0) glyph(minus_glyph, x_of(column), 0);
  draw_over(dc, rc);
}

}  // namespace g_t
