// The graphics device builds on the machine's Direct3D 11 and lists its steps while a splash runs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/prog.h"
#include "ui/device/dx11.h"

namespace {

// Keeps the reported steps in the order of their arrival, each with a mark that it was finished,
// so the test can compare the whole run afterwards.
struct recording_sink_t : g_t::prog_sink_t {
  struct entry_t {
    std::string text;
    bool done = false;
  };
  std::vector<entry_t> entries;
  // The handle given back is the entry's number counted from 1, so it is never null. A pointer to
  // the entry would not do, because the vector moves its entries when it grows.
  void* add(const char* text) override {
    entries.push_back({text});
    return reinterpret_cast<void*>(entries.size());
  }
  // Turns the number back into an index: handle 1 is entries[0].
  void done(void* entry) override { entries[reinterpret_cast<size_t>(entry) - 1].done = true; }
};

// Outside the test so that the yield hook can be a lambda without captures.
int yields = 0;

TEST(graphics_device, builds_with_every_step_listed_and_done_in_order) {
  ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  recording_sink_t sink;
  // Both hooks must be in place before the first inst(), as the steps are reported only while the
  // device is being built. If something in the process had used the device earlier, nothing would
  // be recorded.
  g_t::g_prog_sink = &sink;
  g_t::g_prog_yield = [] { ++yields; };
  g_t::dx11_t* dx = g_t::dx11_t::inst();  // the first use in this process builds it
  // The sink is a local object, so the global pointer must not outlive the test.
  g_t::g_prog_sink = nullptr;
  g_t::g_prog_yield = nullptr;

  // Compared character for character, spaces included, so a changed step in the device's
  // construction needs the same change here. Neighbouring literals without a comma are joined and
  // form one step.
  const char* expected[] = {
      "TRACE(SUCCEEDED ( ::D3D11CreateDevice ( nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, flags, fl, 3, "
      "D3D11_SDK_VERSION, &dev, &feature_level, &dc ) ))",
      "TRACE(SUCCEEDED ( dev->QueryInterface( __uuidof(IDXGIDevice1), (void **)&gi ) ))",
      "TRACE(SUCCEEDED ( gi->GetAdapter( &adapter ) ))",
      "gi->SetMaximumFrameLatency( 1 );",
      "TRACE(SUCCEEDED ( adapter->GetParent( __uuidof(IDXGIFactory2), (void **)&factory ) ))",
      "TRACE(SUCCEEDED ( ::D2D1CreateFactory ( D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof( ID2D1Factory1 ), "
      "&opt, (void **)&d2d_factory ) ))",
      "TRACE(SUCCEEDED ( d2d_factory->CreateDevice( gi, &d2d_dev ) ))",
      "TRACE(SUCCEEDED ( d2d_dev->CreateDeviceContext( D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &d2d_dc ) ))",
      "TRACE(SUCCEEDED ( d2d_factory->CreateDCRenderTarget( &props, &d2d_render_target ) ))",
      "TRACE(d2d_black_brush = create_linear_brush( d2d_render_target, false, color_t::black ))",
      "TRACE(d2d_white_brush = create_linear_brush( d2d_render_target, false, color_t::white ))",
      "TRACE(d2d_back_brush = create_linear_brush( d2d_render_target, false, color_t::back ))",
      "TRACE(d2d_back_d_brush = create_linear_brush( d2d_render_target, true, color_t::back ))",
      "TRACE(d2d_face_brush = create_linear_brush( d2d_render_target, false, color_t::face ))",
      "TRACE(d2d_face_d_brush = create_linear_brush( d2d_render_target, true, color_t::face ))",
      "TRACE(d2d_hover_brush = create_linear_brush( d2d_render_target, false, color_t::hover ))",
      "TRACE(d2d_hover_d_brush = create_linear_brush( d2d_render_target, true, color_t::hover ))",
      "TRACE(d2d_special_brush = create_linear_brush( d2d_render_target, false, color_t::special ))",
      "TRACE(d2d_special_d_brush = create_linear_brush( d2d_render_target, true, color_t::special ))",
      "TRACE(d2d_disable_brush = create_disable_brush( d2d_render_target ))",
      "load_bitmap( d2d_render_target, IDR_IMAGE16, &d2d_img16_bmp, &d2d_img16_g_bmp );",
      "TRACE(d2d_img16_bmp && d2d_img16_g_bmp)",
      "load_bitmap( d2d_render_target, IDR_DI_BACK, &d2d_di_back_bmp, &gray_out_bmp );",
      "load_bitmap( d2d_render_target, IDR_DI_BACK_HOVER, &d2d_di_back_hover_bmp, &gray_out_bmp );",
      "load_bitmap( d2d_render_target, IDR_DI_NUMBERS, &d2d_di_numbers_bmp, &gray_out_bmp );",
      "TRACE(SUCCEEDED ( ::DWriteCreateFactory ( DWRITE_FACTORY_TYPE_SHARED, __uuidof( dw_factory ), "
      "(IUnknown **)&dw_factory ) ))",
  };
  // Stops the test on a different number of steps, because the loop below indexes both lists
  // together.
  ASSERT_EQ(sink.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(sink.entries[i].text, expected[i]) << "step " << i;
    EXPECT_TRUE(sink.entries[i].done) << expected[i];
  }
  // The hook runs once for each step.
  EXPECT_EQ(yields, static_cast<int>(std::size(expected)));

  EXPECT_GE(dx->feature_level, D3D_FEATURE_LEVEL_10_0);
  // Cast to IUnknown so that pointers to different interfaces fit in one list. These are samples
  // of the device, not all its parts.
  for (auto* p : {static_cast<IUnknown*>(dx->dev.get()), static_cast<IUnknown*>(dx->dc.get()),
                  static_cast<IUnknown*>(dx->factory.get()), static_cast<IUnknown*>(dx->d2d_dc.get()),
                  static_cast<IUnknown*>(dx->d2d_render_target.get()), static_cast<IUnknown*>(dx->dw_factory.get()),
                  static_cast<IUnknown*>(dx->d2d_img16_g_bmp.get()), static_cast<IUnknown*>(dx->d2d_di_numbers_bmp.get())})
    EXPECT_NE(p, nullptr);

  // Drops the device's parts but not the object behind `dx`, whose members can still be read and
  // must now be null. It comes last, since nothing can be drawn afterwards.
  dx->release();
  EXPECT_FALSE(dx->dev);
  EXPECT_FALSE(dx->d2d_render_target);
  EXPECT_FALSE(dx->d2d_img16_bmp);
  EXPECT_FALSE(dx->d2d_special_d_brush);
}

}  // namespace
