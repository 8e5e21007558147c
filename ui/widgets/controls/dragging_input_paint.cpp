// Number field: the background and the digit drum. UI thread.
#include <cstdint>

#include "ui/device/dx11.h"
#include "ui/widgets/controls/dragging_input.h"

namespace g_t {

namespace {
// Glyph columns of the digit strip: digits 0-9, then the point and the minus sign.
constexpr float point_glyph = 80.0f, minus_glyph = 88.0f;
}  // namespace

dragging_input_t::look_t dragging_input_t::look() const {
  RECT rc = {};
  ::GetClientRect(handle.get(), &rc);
  return {get_value(), drag_dy, drag_digit, decimals, ::GetFocus() == handle.get(), ::IsWindowEnabled(handle.get()) != FALSE,
          rc.right, rc.bottom};
}

void dragging_input_t::draw(ID2D1RenderTarget* target, const RECT& rc) {
  dx11_t* dx = dx11_t::inst();
  auto cell = [target](ID2D1Bitmap* bitmap, float source_x, int x, int y) {
    target->DrawBitmap(bitmap,
                       D2D1::RectF(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + cell_w),
                                   static_cast<float>(y + cell_h)),
                       1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                       D2D1::RectF(source_x, 0.0f, source_x + cell_w, static_cast<float>(cell_h)));
  };
  ID2D1Bitmap* back = (::GetFocus() == handle.get() ? dx->d2d_di_back_hover_bmp : dx->d2d_di_back_bmp).get();
  for (int x = rc.right - cell_w; x > -cell_w; x -= cell_w) cell(back, 16.0f, x, 0);  // the fill slice
  cell(back, 0.0f, 0, 0);                                                             // the left cap

  const int64_t shown = get_value();
  uint64_t rest = shown < 0 ? 0 - static_cast<uint64_t>(shown) : static_cast<uint64_t>(shown);
  // The dragged digit rolls with the mouse, except where the value stops at a limit.
  int offset = 0;
  if (drag_digit >= 0 && shown != upper() && shown != lower()) {
    const int64_t steps = (drag_dy + 7) >> 4;
    offset = static_cast<int>(drag_dy - 16 * steps);
  }
  ID2D1Bitmap* glyphs = dx->d2d_di_numbers_bmp.get();
  auto x_of = [&rc](int column) { return static_cast<int>(rc.right) - cell_w - cell_w * column; };
  int column = 0;
  bool point_drawn = decimals <= 0;
  for (int64_t digit = 0;; ++digit) {
    if (!point_drawn && digit == decimals) {
      cell(glyphs, point_glyph, x_of(column++), 0);
      point_drawn = true;
    }
    const int d = static_cast<int>(rest % 10), y = digit == drag_digit ? offset : 0, x = x_of(column++);
    cell(glyphs, static_cast<float>((d + 1) % 10 * cell_w), x, y - cell_h);
    cell(glyphs, static_cast<float>(d * cell_w), x, y);
    cell(glyphs, static_cast<float>((d + 9) % 10 * cell_w), x, y + cell_h);
    rest /= 10;
    if (rest == 0 && point_drawn) break;
  }
  if (shown < 0) cell(glyphs, minus_glyph, x_of(column), 0);
  draw_over(target, rc);
}

}  // namespace g_t
