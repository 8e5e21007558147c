// Construction and release of the process's graphics device. UI thread (construction guarded).
#include "ui/device/dx11.h"

#include <utility>

#include "core/base/trace.h"
#include "resources/resource_ids.h"
#include "ui/device/bitmap.h"
#include "ui/device/draw.h"
#include "ui/device/step.h"

namespace g_t {

// Builds the process's Direct3D, DXGI, Direct2D and DirectWrite objects in the order they depend
// on each other, then the brushes and bitmaps drawn with them, and replaces them in place after a
// device loss. The first inst() call runs the constructor and later ones return the same object,
// so its address stays valid across a loss while the pointers in its fields change. After remake,
// holders pass their kept bitmaps to renew, and forget_lost_objects comes last, because renew
// changes nothing once the list of old bitmaps is empty.
dx11_t* dx11_t::inst() {
  static dx11_t dx;
  return &dx;
}

// Every step is a fatal check; while the splash runs, each is listed on it as it starts.
dx11_t::dx11_t() {
  TRACE_ENTER();
  // Direct2D can share the device only with BGRA support. The single-threaded flag turns off
  // Direct3D's own locking, so the device must not be called from two threads at once.
  UINT flags = D3D11_CREATE_DEVICE_SINGLETHREADED | D3D11_CREATE_DEVICE_BGRA_SUPPORT;
  // Tried in this order, so the highest level the hardware supports wins and ends up in
  // feature_level.
  D3D_FEATURE_LEVEL fl[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0};
  PROG_TRACE(SUCCEEDED(::D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, fl, 3,
                                           D3D11_SDK_VERSION, dev.put(), &feature_level, dc.put())),
             "SUCCEEDED ( ::D3D11CreateDevice ( nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, fl, 3, "
             "D3D11_SDK_VERSION, &dev, &feature_level, &dc ) )");
  // The same device seen through DXGI; the adapter, the frame latency and the Direct2D device
  // below are all reached through it.
  PROG_TRACE(SUCCEEDED(dev.query(gi)),
             "SUCCEEDED ( dev->QueryInterface( __uuidof(IDXGIDevice1), (void **)&gi ) )");
  PROG_TRACE(SUCCEEDED(gi->GetAdapter(adapter.put())), "SUCCEEDED ( gi->GetAdapter( &adapter ) )");
  // Presentation never queues more than one frame behind input.
  PROG_AS("gi->SetMaximumFrameLatency( 1 );", gi->SetMaximumFrameLatency(1));
  // Swap chains have to come from the factory that the device's adapter belongs to, so it is
  // looked up from the adapter rather than created separately.
  PROG_TRACE(SUCCEEDED(adapter->GetParent(__uuidof(IDXGIFactory2), factory.put_void())),
             "SUCCEEDED ( adapter->GetParent( __uuidof(IDXGIFactory2), (void **)&factory ) )");

  D2D1_FACTORY_OPTIONS opt = {D2D1_DEBUG_LEVEL_NONE};
  PROG_TRACE(SUCCEEDED(::D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), &opt,
                                           d2d_factory.put_void())),
             "SUCCEEDED ( ::D2D1CreateFactory ( D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof( ID2D1Factory1 ), "
             "&opt, (void **)&d2d_factory ) )");
  PROG_TRACE(SUCCEEDED(d2d_factory->CreateDevice(gi.get(), d2d_dev.put())),
             "SUCCEEDED ( d2d_factory->CreateDevice( gi, &d2d_dev ) )");
  PROG_TRACE(SUCCEEDED(d2d_dev->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, d2d_dc.put())),
             "SUCCEEDED ( d2d_dev->CreateDeviceContext( D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &d2d_dc ) )");

  // At 96 DPI one Direct2D unit is one pixel, so window coordinates can be used unchanged. Alpha
  // is ignored, which makes the target opaque.
  D2D1_RENDER_TARGET_PROPERTIES props = {
      D2D1_RENDER_TARGET_TYPE_DEFAULT,
      {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE},
      96.0f,
      96.0f,
      D2D1_RENDER_TARGET_USAGE_NONE,
      D2D1_FEATURE_LEVEL_DEFAULT};
  PROG_TRACE(SUCCEEDED(d2d_factory->CreateDCRenderTarget(&props, d2d_render_target.put())),
             "SUCCEEDED ( d2d_factory->CreateDCRenderTarget( &props, &d2d_render_target ) )");

  // The brush helpers work from the target they are given. During the first build nothing here may
  // call inst(), since that would enter the initialisation of its static again while it is still
  // running.
  ID2D1RenderTarget* rt = d2d_render_target.get();
#define VP_THEME_BRUSH(field, pressed, color)            \
  PROG_TRACE((field = create_linear_brush(rt, pressed, color_t::color)), \
             #field " = create_linear_brush( d2d_render_target, " #pressed ", color_t::" #color " )")
  VP_THEME_BRUSH(d2d_black_brush, false, black);
  VP_THEME_BRUSH(d2d_white_brush, false, white);
  VP_THEME_BRUSH(d2d_back_brush, false, back);
  VP_THEME_BRUSH(d2d_back_d_brush, true, back);
  VP_THEME_BRUSH(d2d_face_brush, false, face);
  VP_THEME_BRUSH(d2d_face_d_brush, true, face);
  VP_THEME_BRUSH(d2d_hover_brush, false, hover);
  VP_THEME_BRUSH(d2d_hover_d_brush, true, hover);
  VP_THEME_BRUSH(d2d_special_brush, false, special);
  VP_THEME_BRUSH(d2d_special_d_brush, true, special);
#undef VP_THEME_BRUSH
  PROG_TRACE((d2d_disable_brush = create_disable_brush(rt)),
             "d2d_disable_brush = create_disable_brush( d2d_render_target )");

  PROG_AS("load_bitmap( d2d_render_target, IDR_IMAGE16, &d2d_img16_bmp, &d2d_img16_g_bmp );",
          load_bitmap(rt, IDR_IMAGE16, d2d_img16_bmp.put(), d2d_img16_g_bmp.put()));
  PROG_TRACE(d2d_img16_bmp && d2d_img16_g_bmp, "d2d_img16_bmp && d2d_img16_g_bmp");
  // The number fields use no grey copies: each is made to check the image and dropped.
  com_ptr_t<ID2D1Bitmap> gray_out_bmp;
  PROG_AS("load_bitmap( d2d_render_target, IDR_DI_BACK, &d2d_di_back_bmp, &gray_out_bmp );",
          TRACE_AS((load_bitmap(rt, IDR_DI_BACK, d2d_di_back_bmp.put(), gray_out_bmp.put()),
                    d2d_di_back_bmp && gray_out_bmp),
                   "d2d_di_back_bmp && gray_out_bmp"));
  PROG_AS("load_bitmap( d2d_render_target, IDR_DI_BACK_HOVER, &d2d_di_back_hover_bmp, &gray_out_bmp );",
          TRACE_AS((load_bitmap(rt, IDR_DI_BACK_HOVER, d2d_di_back_hover_bmp.put(), gray_out_bmp.put()),
                    d2d_di_back_hover_bmp && gray_out_bmp),
                   "d2d_di_back_hover_bmp && gray_out_bmp"));
  PROG_AS("load_bitmap( d2d_render_target, IDR_DI_NUMBERS, &d2d_di_numbers_bmp, &gray_out_bmp );",
          TRACE_AS((load_bitmap(rt, IDR_DI_NUMBERS, d2d_di_numbers_bmp.put(), gray_out_bmp.put()),
                    d2d_di_numbers_bmp && gray_out_bmp),
                   "d2d_di_numbers_bmp && gray_out_bmp"));
  gray_out_bmp.reset();

  PROG_TRACE(SUCCEEDED(::DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                             reinterpret_cast<IUnknown**>(dw_factory.put()))),
             "SUCCEEDED ( ::DWriteCreateFactory ( DWRITE_FACTORY_TYPE_SHARED, __uuidof( dw_factory ), "
             "(IUnknown **)&dw_factory ) )");
}

dx11_t::~dx11_t() { release(); }

void dx11_t::remake() {
  TRACE_ENTER();
  dx11_t fresh;  // the construction's steps, on a new device
  // Drops what an earlier remake left behind. A holder that still keeps a bitmap from before that
  // one finds no match in renew and ends up with null.
  lost_bitmaps_.clear();
  // Has to be saved before the swaps, after which the field names the new target. This extra
  // reference keeps the old target alive when `fresh` lets go of its own.
  lost_render_target_ = d2d_render_target;
  // Each entry pairs the old bitmap with the field it came from. After the swaps the same field
  // yields its replacement, which is how renew gets from old to new.
  for (auto field : {&dx11_t::d2d_img16_bmp, &dx11_t::d2d_img16_g_bmp, &dx11_t::d2d_di_back_bmp,
                     &dx11_t::d2d_di_back_hover_bmp, &dx11_t::d2d_di_numbers_bmp})
    lost_bitmaps_.push_back({this->*field, field});
  // Swapping hands the old objects to `fresh`, whose destructor releases them. A new object field
  // must be added here or to one of the lists, or it would go on pointing at the lost device.
  auto take = [&](auto field) { std::swap(this->*field, fresh.*field); };
  take(&dx11_t::dev);
  take(&dx11_t::dc);
  take(&dx11_t::gi);
  take(&dx11_t::adapter);
  take(&dx11_t::factory);
  take(&dx11_t::d2d_dev);
  take(&dx11_t::d2d_dc);
  take(&dx11_t::d2d_factory);
  take(&dx11_t::d2d_render_target);
  take(&dx11_t::dw_factory);
  take(&dx11_t::feature_level);
  for (auto field : {&dx11_t::d2d_black_brush, &dx11_t::d2d_white_brush, &dx11_t::d2d_back_brush,
                     &dx11_t::d2d_back_d_brush, &dx11_t::d2d_hover_brush, &dx11_t::d2d_hover_d_brush,
                     &dx11_t::d2d_face_brush, &dx11_t::d2d_face_d_brush, &dx11_t::d2d_special_brush,
                     &dx11_t::d2d_special_d_brush, &dx11_t::d2d_disable_brush})
    take(field);
  // Runs over the entries recorded above, so the bitmaps swapped are exactly those that renew can
  // match.
  for (const lost_bitmap_t& lost : lost_bitmaps_) take(lost.field);
  // Counted on this object and not swapped, since `fresh` starts again at 0.
  ++generation;
}  // `fresh` now holds the old objects and releases them in release()'s order

void dx11_t::forget_lost_objects() {
  lost_bitmaps_.clear();
  lost_render_target_.reset();
}

// Works on the caller's own pointer. A window that kept the old d2d_img16_bmp gets the new one,
// and a second call finds it current and leaves it alone; a bitmap that matches neither an old nor
// a current field becomes null.
void dx11_t::renew(com_ptr_t<ID2D1Bitmap>& bitmap) const {
  if (!bitmap || lost_bitmaps_.empty()) return;
  for (const lost_bitmap_t& lost : lost_bitmaps_) {
    if (bitmap.get() == (this->*lost.field).get()) return;  // already this build's
    if (bitmap.get() == lost.old.get()) {
      bitmap = this->*lost.field;
      return;
    }
  }
  bitmap.reset();
}

// Also runs from the destructor, so after an explicit call it passes a second time over fields
// that are already null. What was made on the device goes first, then the targets and factories,
// and the Direct3D device last.
void dx11_t::release() {
  d2d_img16_bmp.reset();
  d2d_img16_g_bmp.reset();
  d2d_di_back_bmp.reset();
  d2d_di_back_hover_bmp.reset();
  d2d_di_numbers_bmp.reset();
  for (auto* b : {&d2d_black_brush, &d2d_white_brush, &d2d_back_brush, &d2d_back_d_brush, &d2d_hover_brush,
                  &d2d_hover_d_brush, &d2d_face_brush, &d2d_face_d_brush, &d2d_special_brush,
                  &d2d_special_d_brush})
    b->reset();
  d2d_disable_brush.reset();
  dw_factory.reset();
  d2d_render_target.reset();
  d2d_factory.reset();
  d2d_dc.reset();
  d2d_dev.reset();
  factory.reset();
  adapter.reset();
  gi.reset();
  dc.reset();
  dev.reset();
}

}  // namespace g_t
