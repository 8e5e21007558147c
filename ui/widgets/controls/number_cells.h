// The number fields' images for GDI: the background without and with the focus and the digit strip,
// decoded once from the program's resources, and the veil of a disabled field. A field is drawn as a
// hundred or so small copies; through Direct2D each of them was a round trip through the graphics
// device, and a profile editor's two hundred fields took seconds to appear. UI thread.
#pragma once
#include <windows.h>

#include "core/base/handles.h"
#include "ui/device/back_dc.h"

namespace g_t {

class number_cells_t {
 public:
  enum image_t { back, back_focus, digits, image_count };
  static constexpr int cell_w = 8, cell_h = 16;

  static const number_cells_t& inst();

  // Blends the cell that starts at `source_x` in `image` onto `dc` with its top-left corner at (x, y),
  // as the image's own alpha says; what falls outside the DC's bitmap is clipped.
  void draw(HDC dc, image_t image, int source_x, int x, int y) const;
  // Veils `rc` of `dc` in white, from half opacity at its top to 70 % at its bottom.
  void veil(HDC dc, const RECT& rc) const;

 private:
  number_cells_t();
  // Bitmaps before the DCs that hold them, so that the DCs go first.
  bitmap_handle_t bitmaps_[image_count + 1];
  memory_dc_t dcs_[image_count + 1];  // the last: one white pixel for the veil
};

}  // namespace g_t
