// Tables for the device's helpers: grey copies, image sizes, cached brushes, gradients and arrow heads;
// the device calls the program starts with.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/bitmap.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"

namespace {

using g_t::color_t;
using g_t::com_ptr_t;

class device_test : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built, so COM is ready when the member below asks for
  // the device. The images are decoded and encoded with WIC, which needs it.
  static void SetUpTestSuite() { g_t::test::init_com(); }
  g_t::dx11_t* dx = g_t::dx11_t::inst();
};

// The grey is the alpha times 63, divided by 256 and cut off: 255 gives 16065 / 256 = 62, and 5
// gives 315 / 256 = 1, while 4 gives 252 / 256 = 0.
TEST(gray_copy, colour_bytes_become_alpha_times_63_over_256_and_alpha_stays) {
  struct {
    uint8_t alpha, gray;
  } cases[] = {{255, 62}, {128, 31}, {0, 0}, {4, 0}, {5, 1}, {64, 15}, {200, 49}};
  for (auto c : cases) {
    // The two pixels have different colours and the same alpha, so equal results show that the
    // colour plays no part.
    uint8_t px[8] = {255, 255, 255, c.alpha, 10, 20, 30, c.alpha};  // two pixels, any colour bytes
    g_t::gray_out_pixels(px, 2, 1, 8);
    for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(px[i], c.gray) << "alpha " << int(c.alpha);
    EXPECT_EQ(px[3], c.alpha);
    EXPECT_EQ(px[7], c.alpha);
  }
}

TEST(gray_copy, rows_follow_the_stride_and_padding_is_left_alone) {
  // Two rows of 12 bytes: two pixels take 8, the other 4 are padding. The second row starts at
  // byte 12, with its alphas at 15 and 19.
  uint8_t px[2 * 12];
  // A filler that no expected grey equals, so a byte still holding it was not written.
  std::memset(px, 0xEE, sizeof(px));
  px[3] = px[15] = 255;  // first pixel of each row
  px[7] = px[19] = 128;
  g_t::gray_out_pixels(px, 2, 2, 12);
  EXPECT_EQ(px[0], 62);
  EXPECT_EQ(px[12], 62);
  EXPECT_EQ(px[16], 31);
  EXPECT_EQ(px[8], 0xEE);  // bytes beyond the row's pixels
  EXPECT_EQ(px[23], 0xEE);
}

// A PNG of one row of straight-alpha BGRA pixels, encoded by WIC.
std::vector<uint8_t> encode_png(const std::vector<uint32_t>& bgra) {
  com_ptr_t<IWICImagingFactory> wic;
  EXPECT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, __uuidof(IWICImagingFactory),
                                           wic.put_void())));
  com_ptr_t<IStream> stream;
  ::CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
  com_ptr_t<IWICBitmapEncoder> encoder;
  wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put());
  encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  com_ptr_t<IWICBitmapFrameEncode> frame;
  encoder->CreateNewFrame(frame.put(), nullptr);
  frame->Initialize(nullptr);
  // The image is a single row, as wide as the list is long.
  UINT w = static_cast<UINT>(bgra.size());
  frame->SetSize(w, 1);
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  frame->SetPixelFormat(&format);
  // SetPixelFormat may replace the requested format with one the encoder supports. The words below
  // would then be read wrongly, so the format must come back unchanged.
  EXPECT_TRUE(format == GUID_WICPixelFormat32bppBGRA);
  frame->WritePixels(1, w * 4, w * 4, reinterpret_cast<BYTE*>(const_cast<uint32_t*>(bgra.data())));
  // The frame is committed before the encoder; the PNG in the stream is complete only after both.
  frame->Commit();
  encoder->Commit();
  HGLOBAL mem = nullptr;
  ::GetHGlobalFromStream(stream.get(), &mem);
  // The memory block can be larger than what was written to it, so the length is taken from the
  // stream.
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  auto* p = static_cast<uint8_t*>(::GlobalLock(mem));
  // Copied out because the stream owns the memory and frees it on its release at the end of the
  // function.
  std::vector<uint8_t> bytes(p, p + stat.cbSize.QuadPart);
  ::GlobalUnlock(mem);
  return bytes;
}

TEST_F(device_test, gray_copy_of_a_decoded_image_is_a_dark_silhouette_with_its_coverage) {
  // Opaque white, half-covered white, transparent, opaque red.
  std::vector<uint8_t> png = encode_png({0xFFFFFFFF, 0x80FFFFFF, 0x00000000, 0xFFFF0000});
  ASSERT_FALSE(png.empty());

  // Draw both results 1:1 into a WIC bitmap and read its premultiplied pixels back.
  com_ptr_t<IWICImagingFactory> wic;
  ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_ALL, __uuidof(IWICImagingFactory),
                                           wic.put_void())));
  com_ptr_t<IWICBitmap> target;
  // Four pixels wide and two rows high: the image goes into the upper row, px[0] to px[3], its
  // grey copy into the lower, px[4] to px[7].
  ASSERT_TRUE(SUCCEEDED(wic->CreateBitmap(4, 2, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad, target.put())));
  com_ptr_t<ID2D1RenderTarget> rt;
  D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
  ASSERT_TRUE(SUCCEEDED(dx->d2d_factory->CreateWicBitmapRenderTarget(target.get(), &props, rt.put())));

  com_ptr_t<ID2D1Bitmap> bitmap, gray;
  // The bitmaps are made for this render target, the one that draws them. The result is the height
  // of the image, here 1.
  EXPECT_EQ(g_t::load_bitmap(rt.get(), png.data(), static_cast<int>(png.size()), bitmap.put(), gray.put()), 1);
  ASSERT_TRUE(bitmap && gray);
  rt->BeginDraw();
  rt->Clear(D2D1::ColorF(0, 0, 0, 0));
  // Drawn at its own size and without interpolation, so that no pixel is mixed with its neighbour
  // and exact values can be compared.
  rt->DrawBitmap(bitmap.get(), D2D1::RectF(0, 0, 4, 1), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
  rt->DrawBitmap(gray.get(), D2D1::RectF(0, 1, 4, 2), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
  // Errors of the drawing calls above are reported here, as those return nothing themselves.
  ASSERT_TRUE(SUCCEEDED(rt->EndDraw()));

  uint32_t px[8] = {};
  ASSERT_TRUE(SUCCEEDED(target->CopyPixels(nullptr, 16, sizeof(px), reinterpret_cast<BYTE*>(px))));
  // Premultiplied BGRA words: 0xAARRGGBB.
  EXPECT_EQ(px[0], 0xFFFFFFFFu);
  EXPECT_EQ(px[3], 0xFFFF0000u);
  EXPECT_EQ(px[4], 0xFF3E3E3Eu);  // 255 -> 62
  // The grey is already premultiplied: 31 is stored beside alpha 128 as it is, without being
  // multiplied by the coverage a second time.
  EXPECT_EQ(px[5], 0x801F1F1Fu);  // 128 -> 31
  EXPECT_EQ(px[6], 0x00000000u);  // transparent stays transparent
  EXPECT_EQ(px[7], 0xFF3E3E3Eu);  // colour does not matter, only coverage
}

TEST_F(device_test, resource_images_have_the_sizes_of_their_cell_layouts) {
  struct {
    int id;
    float width, height;
  } cases[] = {{IDR_IMAGE16, 4096, 64}, {IDR_DI_BACK, 24, 16}, {IDR_DI_BACK_HOVER, 24, 16}, {IDR_DI_NUMBERS, 96, 16}};
  for (auto c : cases) {
    com_ptr_t<ID2D1Bitmap> bitmap, gray;
    // The returned height must agree with the table, so a caller can tell the cell size from it
    // without asking the bitmap.
    EXPECT_EQ(g_t::load_bitmap(dx->d2d_render_target.get(), c.id, bitmap.put(), gray.put()), c.height) << c.id;
    ASSERT_TRUE(bitmap && gray) << c.id;
    EXPECT_EQ(bitmap->GetSize().width, c.width) << c.id;
    EXPECT_EQ(gray->GetSize().width, c.width) << c.id;
    // The grey copy is optional: with null in its place the image still loads and the height is
    // the same.
    com_ptr_t<ID2D1Bitmap> alone;
    EXPECT_EQ(g_t::load_bitmap(dx->d2d_render_target.get(), c.id, alone.put(), nullptr), c.height) << c.id;
  }
  EXPECT_EQ(dx->d2d_img16_bmp->GetSize().height, 64.0f);
  EXPECT_EQ(dx->d2d_img16_g_bmp->GetSize().width, 4096.0f);
}

TEST_F(device_test, cached_brushes_are_chosen_by_colour_and_pressed_state) {
  // The colours are plain numbers so that values outside the known ones can be tried. 6 and -1
  // fall back to the black brush, and black and white use one brush for both states.
  struct {
    bool pressed;
    int color;
    ID2D1LinearGradientBrush* expected;
  } cases[] = {
      {false, 0, dx->d2d_face_brush.get()},     {true, 0, dx->d2d_face_d_brush.get()},
      {false, 1, dx->d2d_hover_brush.get()},    {true, 1, dx->d2d_hover_d_brush.get()},
      {false, 2, dx->d2d_back_brush.get()},     {true, 2, dx->d2d_back_d_brush.get()},
      {false, 4, dx->d2d_special_brush.get()},  {true, 4, dx->d2d_special_d_brush.get()},
      {false, 5, dx->d2d_white_brush.get()},    {true, 5, dx->d2d_white_brush.get()},
      {false, 3, dx->d2d_black_brush.get()},    {true, 3, dx->d2d_black_brush.get()},
      {false, 6, dx->d2d_black_brush.get()},    {true, -1, dx->d2d_black_brush.get()},
  };
  for (auto c : cases)
    EXPECT_EQ(g_t::get_def_rt_brush(c.pressed, static_cast<color_t>(c.color)), c.expected)
        << "colour " << c.color << (c.pressed ? " pressed" : "");
}

TEST_F(device_test, theme_gradients_run_from_the_top_colour_to_the_bottom_colour_and_pressed_swaps_them) {
  struct {
    color_t color;
    D2D1_COLOR_F top, bottom;
  } cases[] = {
      {color_t::face, {0.5f, 0.5f, 0.5f, 1}, {0.3f, 0.3f, 0.3f, 1}},
      {color_t::hover, {0, 97 / 255.0f, 174 / 255.0f, 1}, {0, 69 / 255.0f, 125 / 255.0f, 1}},
      {color_t::back, {0.2f, 0.2f, 0.2f, 1}, {0.05f, 0.05f, 0.05f, 1}},
      {color_t::black, {0, 0, 0, 1}, {0, 0, 0, 1}},
      {color_t::special, {0, 0.235294f, 0.409412f, 1}, {0, 0.169412f, 0.294118f, 1}},
      {color_t::white, {1, 1, 1, 1}, {1, 1, 1, 1}},
  };
  // The colours are fractions such as 97/255 kept as floats, so they are compared with a small
  // tolerance.
  auto same = [](const D2D1_COLOR_F& a, const D2D1_COLOR_F& b) {
    return std::abs(a.r - b.r) < 1e-5f && std::abs(a.g - b.g) < 1e-5f && std::abs(a.b - b.b) < 1e-5f &&
           std::abs(a.a - b.a) < 1e-5f;
  };
  auto stops_of = [](ID2D1LinearGradientBrush* brush, D2D1_GRADIENT_STOP out[2]) {
    com_ptr_t<ID2D1GradientStopCollection> coll;
    brush->GetGradientStopCollection(coll.put());
    // The callers pass room for two stops, so the number is checked before they are read.
    EXPECT_EQ(coll->GetGradientStopCount(), 2u);
    // (Wine reports gamma 1.0 for every collection, so the gamma is not checked here.)
    EXPECT_EQ(coll->GetExtendMode(), D2D1_EXTEND_MODE_CLAMP);
    coll->GetGradientStops(out, 2);
  };
  for (auto c : cases) {
    for (bool pressed : {false, true}) {
      // Made anew for each case, so the cached brushes of the device are not touched.
      auto brush = g_t::create_linear_brush(dx->d2d_render_target.get(), pressed, c.color);
      ASSERT_TRUE(brush);
      D2D1_GRADIENT_STOP s[2];
      stops_of(brush.get(), s);
      EXPECT_EQ(s[0].position, 0.0f);
      EXPECT_EQ(s[1].position, 1.0f);
      EXPECT_TRUE(same(s[0].color, pressed ? c.bottom : c.top)) << int(c.color) << " " << pressed;
      EXPECT_TRUE(same(s[1].color, pressed ? c.top : c.bottom)) << int(c.color) << " " << pressed;
      // The gradient is only one unit high. It gets its real height from the transform that is set
      // when a rectangle is filled.
      EXPECT_EQ(brush->GetStartPoint().y, 0.0f);
      EXPECT_EQ(brush->GetEndPoint().y, 1.0f);
    }
  }
  // The veil is white throughout and only its opacity changes, from 0.5 at the top to 0.7 at the
  // bottom.
  auto veil = g_t::create_disable_brush(dx->d2d_render_target.get());
  D2D1_GRADIENT_STOP s[2];
  stops_of(veil.get(), s);
  EXPECT_TRUE(same(s[0].color, {1, 1, 1, 0.5f}));
  EXPECT_TRUE(same(s[1].color, {1, 1, 1, 0.7f}));
}

TEST_F(device_test, fill_rect_leaves_the_brush_stretched_over_the_rectangle) {
  // A cached brush shared by all drawing. Its transform stays as the last fill left it, so code
  // that uses it must set the transform for its own rectangle.
  ID2D1LinearGradientBrush* brush = g_t::get_def_rt_brush(false, color_t::face);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = ::CreateBitmap(64, 64, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  // `rc` reaches from 10 to 40. With height 30 and top 10, the brush's 0 lands on 0 * 30 + 10 = 10
  // and its 1 on 1 * 30 + 10 = 40.
  RECT target = {0, 0, 64, 64}, rc = {5, 10, 60, 40};
  auto* rt = dx->d2d_render_target.get();
  // A DC render target has nothing to draw on until a DC is bound, so this comes before BeginDraw.
  rt->BindDC(dc, &target);
  rt->BeginDraw();
  g_t::fill_rect(rt, &rc, brush);
  rt->EndDraw();
  D2D1_MATRIX_3X2_F m;
  brush->GetTransform(&m);
  EXPECT_FLOAT_EQ(m._22, 30.0f);  // scale (1, height)
  EXPECT_FLOAT_EQ(m._32, 10.0f);  // then moved to the top edge
  EXPECT_FLOAT_EQ(m._11, 1.0f);
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}

// Tests put their own device calls in place to play a lost device: the program's own are the real calls,
// and they show a frame in its window, end a drawing into the bound DC and resize the buffers.
TEST_F(device_test, the_program_starts_with_the_real_device_calls) {
  // Compares the functions themselves, so a replacement left behind by another test in the process
  // would show up here.
  EXPECT_EQ(g_t::device_calls.present, g_t::real_device_calls.present);
  EXPECT_EQ(g_t::device_calls.end_draw, g_t::real_device_calls.end_draw);
  EXPECT_EQ(g_t::device_calls.resize_buffers, g_t::real_device_calls.resize_buffers);

  // Visible, because the frame is captured from it later, and without activation, so that it does
  // not take the focus.
  g_t::window_t window(::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE,
                                         20, 20, 64, 32, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr));
  ASSERT_TRUE(window);
  com_ptr_t<IDXGISwapChain> chain;
  ASSERT_TRUE(SUCCEEDED(g_t::create_view_swap_chain(window.get(), 64, 32, chain.put())));
  {
    // The texture and its view live only in this block. ResizeBuffers fails while something still
    // refers to a back buffer, so both must be gone before the resize below.
    com_ptr_t<ID3D11Texture2D> back;
    com_ptr_t<ID3D11RenderTargetView> rtv;
    ASSERT_TRUE(SUCCEEDED(chain->GetBuffer(0, __uuidof(ID3D11Texture2D), back.put_void())));
    ASSERT_TRUE(SUCCEEDED(dx->dev->CreateRenderTargetView(back.get(), nullptr, rtv.put())));
    const float red[4] = {1, 0, 0, 1};
    dx->dc->ClearRenderTargetView(rtv.get(), red);
  }
  EXPECT_EQ(g_t::device_calls.present(chain.get(), window.get()), S_OK);
  const g_t::test::capture_t shown = g_t::test::capture_window(window.get());
  // The captured word reads red, green, blue from the high byte down, so pure red is 0xFF0000.
  EXPECT_EQ(shown.at(32, 16), 0xFF0000u) << std::hex << shown.at(32, 16);

  EXPECT_EQ(g_t::device_calls.resize_buffers(chain.get(), 80, 40), S_OK);
  // Read after the call, so the size comes from the swap chain itself and not from the arguments.
  DXGI_SWAP_CHAIN_DESC desc = {};
  chain->GetDesc(&desc);
  EXPECT_EQ(desc.BufferDesc.Width, 80u);
  EXPECT_EQ(desc.BufferDesc.Height, 40u);

  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bmp = ::CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = ::SelectObject(dc, bmp);
  RECT target = {0, 0, 16, 16};
  ID2D1DCRenderTarget* rt = dx->d2d_render_target.get();
  rt->BindDC(dc, &target);
  rt->BeginDraw();
  rt->Clear(D2D1::ColorF(0, 1, 0, 1));
  // The green is sure to be in the bitmap only once the drawing has ended, so the capture comes
  // after this.
  EXPECT_EQ(g_t::device_calls.end_draw(rt), S_OK);
  EXPECT_EQ(g_t::test::capture_dc(dc, 16, 16).at(8, 8), 0x00FF00u);
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
}

// Taken from the square's corner at (115.5, 205.5), direction 0 has its tip at (2, 5) and points
// left, 1 points up from (5, 2), 2 right from (7, 5) and 3 down from (5, 7). In the table the tip
// is the first corner.
TEST(arrow_head, corners_lie_in_a_square_of_nine_units_centred_in_the_rectangle) {
  RECT rc = {100, 200, 140, 220};  // 40 x 20: u = 1, square at (115.5, 205.5)
  struct {
    int direction;
    float p[6];
  } cases[] = {
      {0, {117.5f, 210.5f, 122.5f, 205.5f, 122.5f, 214.5f}},
      {1, {120.5f, 207.5f, 124.5f, 212.5f, 115.5f, 212.5f}},
      {2, {122.5f, 210.5f, 117.5f, 205.5f, 117.5f, 214.5f}},
      {3, {120.5f, 212.5f, 124.5f, 207.5f, 115.5f, 207.5f}},
      {7, {0, 0, 0, 0, 0, 0}},
      {-1, {0, 0, 0, 0, 0, 0}},
  };
  for (auto c : cases) {
    // Not initialised, so the zeros expected for the unknown directions 7 and -1 must have been
    // written by the call.
    D2D1_POINT_2F p[3];
    g_t::arrow_points(rc, c.direction, p);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(p[i].x, c.p[2 * i]) << "direction " << c.direction << " corner " << i;
      EXPECT_FLOAT_EQ(p[i].y, c.p[2 * i + 1]) << "direction " << c.direction << " corner " << i;
    }
  }
  // A tall rectangle takes its unit from the width.
  D2D1_POINT_2F p[3];
  // The shorter side, 20, gives the same unit of 1 as the height did above. The first corner is
  // the tip of the downward arrow, 5 across and 7 down in the square.
  g_t::arrow_points({0, 0, 20, 100}, 3, p);
  EXPECT_FLOAT_EQ(p[0].x, 5.5f + 5.0f);   // ox = (20 - 9) / 2
  EXPECT_FLOAT_EQ(p[0].y, 45.5f + 7.0f);  // oy = (100 - 9) / 2
}

}  // namespace
