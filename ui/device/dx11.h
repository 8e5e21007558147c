// The one graphics device of a process: Direct3D 11, DXGI, Direct2D 1.1, DirectWrite, theme brushes and
// the toolkit's bitmaps. Built on first use, built again when the device is lost; UI thread only after
// the first build.
#pragma once
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <vector>

#include "core/base/com_ptr.h"

namespace g_t {

// Theme colours; each has a pressed variant whose gradient runs the other way.
enum class color_t : int { face = 0, hover = 1, back = 2, black = 3, special = 4, white = 5 };

class dx11_t {
 public:
  static dx11_t* inst();
  ~dx11_t();
  dx11_t(const dx11_t&) = delete;
  dx11_t& operator=(const dx11_t&) = delete;

  // Releases everything held, bitmaps first and the device last; every field ends up null.
  void release();
  // After the device was lost: builds everything again with the construction's steps (each fatal, as at
  // start-up) and releases the old objects, except the old bitmaps and the old shared render target:
  // they stay until `forget_lost_objects`, so that windows holding them can `renew` them and no window
  // is left pointing at a render target that is gone. Counts `generation` up.
  void remake();
  // A bitmap a window kept from an earlier build: the same bitmap of this build when it was one of the
  // device's (the image strip, its grey copy, the number fields' pictures); any other is dropped, since
  // it belongs to the lost device. A bitmap of this build is kept.
  void renew(com_ptr_t<ID2D1Bitmap>& bitmap) const;
  void forget_lost_objects();

  // How many times the device was built again: objects shared by the views remember the generation they
  // were made for and are made again when it moved.
  uint32_t generation = 0;

  com_ptr_t<ID3D11Device> dev;
  com_ptr_t<ID3D11DeviceContext> dc;
  com_ptr_t<IDXGIDevice1> gi;
  com_ptr_t<IDXGIAdapter> adapter;
  com_ptr_t<IDXGIFactory2> factory;  // the views make their swap chains with it
  com_ptr_t<ID2D1Device> d2d_dev;
  com_ptr_t<ID2D1DeviceContext> d2d_dc;
  com_ptr_t<ID2D1Factory1> d2d_factory;
  com_ptr_t<ID2D1DCRenderTarget> d2d_render_target;  // every toolkit window paints through it
  com_ptr_t<IDWriteFactory> dw_factory;
  D3D_FEATURE_LEVEL feature_level = D3D_FEATURE_LEVEL_9_1;

  // Cached theme brushes: gradients from (0, 0) to (0, 1), stretched per use by their transform.
  com_ptr_t<ID2D1LinearGradientBrush> d2d_black_brush, d2d_white_brush, d2d_back_brush, d2d_back_d_brush,
      d2d_hover_brush, d2d_hover_d_brush, d2d_face_brush, d2d_face_d_brush, d2d_special_brush,
      d2d_special_d_brush;
  com_ptr_t<ID2D1LinearGradientBrush> d2d_disable_brush;  // translucent white veil over disabled parts

  com_ptr_t<ID2D1Bitmap> d2d_img16_bmp, d2d_img16_g_bmp;  // toolbar and menu strip, and its grey copy
  com_ptr_t<ID2D1Bitmap> d2d_di_back_bmp, d2d_di_back_hover_bmp, d2d_di_numbers_bmp;  // number fields

 private:
  dx11_t();

  // The device's own bitmap fields, with the bitmap each held before the last remake.
  struct lost_bitmap_t {
    com_ptr_t<ID2D1Bitmap> old;
    com_ptr_t<ID2D1Bitmap> dx11_t::*field;
  };
  std::vector<lost_bitmap_t> lost_bitmaps_;
  com_ptr_t<ID2D1DCRenderTarget> lost_render_target_;
};

}  // namespace g_t
