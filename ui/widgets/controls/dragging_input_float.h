// Fixed-point number field: a signed mantissa whose decimal places the user changes by dragging the
// point; limits are given at places of their own. UI thread.
#pragma once
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/number_text.h"

namespace g_t {

class dragging_input_float_t : public dragging_input_t {
 public:
  // Always one glyph cell high: `h` is not used.
  dragging_input_float_t(main_window_base_t* mw, HWND parent, int x, int y, int w, int h);

  // Stores `v` as it is (snapped to the middle of its whole-sample run when `rate` is set).
  void set_value(int64_t v) override;

  int max_dec = 0, min_dec = 0;  // places at which `max` and `min` are given
  int decimals_limit = 4;        // most places a point drag reaches
  bool point_drag = false;
  int cursor_col = -1;  // column the cursor was last set for

 protected:
  int64_t upper() const override { return rescale(max, decimals - max_dec); }
  int64_t lower() const override { return rescale(min, decimals - min_dec); }
  bool allows_minus() const override { return true; }
  void press_point() override;
  bool move_point(int x) override;
  void after_move(int x) override;
  void wheel_step(int64_t unit, bool up) override;
  void draw_over(HDC dc, const RECT& rc) override;
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
