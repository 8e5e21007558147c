// Off-screen GDI buffer of a back-buffered window; grows and shrinks in steps so that small resizes keep
// the bitmap. UI thread.
#pragma once
#include <windows.h>

#include "core/base/handles.h"

namespace g_t {

struct dc_handle_traits_t {
  using value_type = HDC;
  static HDC invalid() { return nullptr; }
  static void close(HDC h) { ::DeleteDC(h); }
};
using memory_dc_t = unique_handle_t<dc_handle_traits_t>;

class back_dc_t {
 public:
  explicit back_dc_t(int step = 128) : step(step) {}
  ~back_dc_t();
  back_dc_t(const back_dc_t&) = delete;
  back_dc_t& operator=(const back_dc_t&) = delete;

  // Makes `dc` hold a bitmap of at least w x h pixels (each side at least 1), rounded up to the step.
  void resize(int w, int h);

  memory_dc_t dc;     // null until the first resize
  bitmap_handle_t bmp;  // selected into dc
  int w = 0, h = 0;          // the size last asked for
  int img_w = 0, img_h = 0;  // the bitmap's size
  int step;

 private:
  HGDIOBJ first_bmp_ = nullptr;  // the DC's own bitmap, selected back before ours is deleted
};

}  // namespace g_t
