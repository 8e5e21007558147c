// Off-screen buffer sizing. UI thread.
#include "ui/device/back_dc.h"

#include <algorithm>

#include "core/base/trace.h"
#include "ui/device/step.h"

namespace g_t {

back_dc_t::~back_dc_t() {
  if (dc && first_bmp_) ::SelectObject(dc.get(), first_bmp_);
  bmp.reset();
  dc.reset();
}

void back_dc_t::resize(int new_w, int new_h) {
  TRACE_ENTER();
  w = std::max(new_w, 1);
  h = std::max(new_h, 1);
  int iw = (w + step - 1) / step * step, ih = (h + step - 1) / step * step;
  if (iw == img_w && ih == img_h) return;
  img_w = iw;
  img_h = ih;
  HDC src_dc = ::GetDC(nullptr);
  if (!dc) TRACE_AS(dc.reset(::CreateCompatibleDC(src_dc)), "dc.reset( ::CreateCompatibleDC( src_dc ) )");
  bitmap_handle_t old = std::move(bmp);
  TRACE_AS(bmp.reset(::CreateCompatibleBitmap(src_dc, img_w, img_h)),
           "bmp.reset( ::CreateCompatibleBitmap( src_dc, img_w, img_h ) )");
  HGDIOBJ prev = ::SelectObject(dc.get(), bmp.get());
  if (!first_bmp_) first_bmp_ = prev;
  old.reset();  // deselected above, so it can go
  ::ReleaseDC(nullptr, src_dc);
}

}  // namespace g_t
