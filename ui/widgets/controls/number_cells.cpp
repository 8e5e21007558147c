// The number fields' images for GDI and their cell copies. UI thread.
#include "ui/widgets/controls/number_cells.h"

#include <cmath>

#include "core/base/trace.h"
#include "resources/resource_ids.h"
#include "ui/device/bitmap.h"
#include "ui/device/step.h"

namespace g_t {

const number_cells_t& number_cells_t::inst() {
  static const number_cells_t cells;
  return cells;
}

number_cells_t::number_cells_t() {
  TRACE_ENTER();
  const int ids[image_count] = {IDR_DI_BACK, IDR_DI_BACK_HOVER, IDR_DI_NUMBERS};
  for (int i = 0; i < image_count; ++i) {
    SIZE size;
    bitmaps_[i] = load_dib(ids[i], &size);
  }
  BITMAPINFO bi = {};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB};
  void* white = nullptr;
  TRACE_AS(bitmaps_[image_count].reset(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &white, nullptr, 0)),
           "bitmaps_[image_count].reset( ::CreateDIBSection( nullptr, &bi, DIB_RGB_COLORS, &white, nullptr, 0 ) )");
  *static_cast<DWORD*>(white) = 0xFFFFFFFF;
  for (int i = 0; i <= image_count; ++i) {
    TRACE_AS(dcs_[i].reset(::CreateCompatibleDC(nullptr)), "dcs_[i].reset( ::CreateCompatibleDC( nullptr ) )");
    ::SelectObject(dcs_[i].get(), bitmaps_[i].get());
  }
}

void number_cells_t::draw(HDC dc, image_t image, int source_x, int x, int y) const {
  // Premultiplied source over what is there: as Direct2D draws a bitmap at full opacity.
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::GdiAlphaBlend(dc, x, y, cell_w, cell_h, dcs_[image].get(), source_x, 0, cell_w, cell_h, blend);
}

void number_cells_t::veil(HDC dc, const RECT& rc) const {
  const int height = rc.bottom - rc.top;
  for (int y = rc.top; y < rc.bottom; ++y) {
    // The opacity at the row's middle, as a vertical gradient from 0.5 to 0.7 over the rectangle.
    const double t = (y - rc.top + 0.5) / height;
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::lround((0.5 + 0.2 * t) * 255)), 0};
    ::GdiAlphaBlend(dc, rc.left, y, rc.right - rc.left, 1, dcs_[image_count].get(), 0, 0, 1, 1, blend);
  }
}

}  // namespace g_t
