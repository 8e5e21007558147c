// A toolkit window drawn with the helpers is read back from the screen and checked at a few pixels.
#include <gtest/gtest.h>
#include <windows.h>
#include <dwrite.h>

#include <cstdlib>

#include "core/base/app_name.h"
#include "resources/resource_ids.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/draw.h"
#include "ui/device/dx11.h"
#include "ui/device/font.h"
#include "ui/widgets/window.h"

namespace {

using g_t::color_t;
namespace t = g_t::test;

// The frame and the child window both get this size, so the child covers the frame completely. All
// drawing and probe coordinates are pixels within 400 x 240.
constexpr int client_w = 400, client_h = 240;

// Draws one of each helper at fixed places (see the checks below).
class sample_window_t : public g_t::toolkit_window_t {
 public:
  explicit sample_window_t(HWND parent) {
    // The members are already constructed here, so the messages sent during creation can use them.
    // The sizing below then brings a WM_SIZE, which sizes the buffer before the window is first
    // painted.
    create_child(L"sample_window_t", parent);
    font.set(20);
    ::SetWindowPos(hwnd(), nullptr, 0, 0, client_w, client_h, SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(hwnd(), SW_SHOW);
  }
  // Destroys the window while this class is still whole. Left to the base destructor, the last
  // messages would no longer reach this on_message, and buffer and font would already be gone.
  ~sample_window_t() override { destroy(); }

  g_t::back_dc_t buffer;
  g_t::font_t font;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    switch (message) {
      // After resizing the buffer the message still goes on to default_message, unlike WM_PAINT,
      // which ends here with 0.
      case WM_SIZE: resize_back_buffer(buffer); break;
      case WM_PAINT:
        // Two callbacks, because Direct2D draws through a render target and GDI through a device
        // context. Both draw into the same buffer.
        paint_back_buffered(buffer, [this](ID2D1RenderTarget* rt, const RECT& rc) { draw(rt, rc); },
                            [this](HDC dc, const RECT&) { draw_gdi(dc); });
        return 0;
    }
    return default_message(message, wparam, lparam);
  }

 private:
  // The strip is a single row of 64-pixel cells, so cell 23 is read from x 1472 to 1536. A side of
  // 64 copies the cell at its own size and a side of 16 shrinks it to a quarter.
  static void image_cell(ID2D1RenderTarget* rt, ID2D1Bitmap* strip, int cell, float x, float y, float side) {
    rt->DrawBitmap(strip, D2D1::RectF(x, y, x + side, y + side), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR,
                   D2D1::RectF(cell * 64.0f, 0.0f, cell * 64.0f + 64.0f, 64.0f));
  }

  void draw(ID2D1RenderTarget* rt, const RECT& rc) {
    g_t::dx11_t* dx = g_t::dx11_t::inst();
    // The background must come first, since everything after it is drawn on top.
    g_t::fill_rect(rt, &rc, g_t::get_def_rt_brush(false, color_t::back));
    // Right and bottom edges are exclusive: rows 10 to 59 are filled, which is why the gradient
    // probes look at y 10 and y 59.
    RECT white = {10, 10, 110, 60}, face = {120, 10, 220, 60}, hover_d = {230, 10, 330, 60};
    g_t::fill_rect(rt, &white, false, color_t::white);
    g_t::fill_rect(rt, &face, false, color_t::face);
    g_t::fill_rect(rt, &hover_d, g_t::get_def_rt_brush(true, color_t::hover));
    RECT arrows[4] = {{10, 70, 50, 110}, {55, 70, 95, 110}, {100, 70, 140, 110}, {145, 70, 185, 110}};
    // The index is also the direction. The probes cover 0, pointing right, in the first box and 1,
    // pointing up, in the second.
    for (int d = 0; d < 4; ++d) g_t::fill_triangle(rt, &arrows[d], d);
    POINT p1 = {340, 10}, p2 = {390, 60}, p3 = {340, 60};
    g_t::fill_triangle(rt, &p1, &p2, &p3, false, color_t::special);
    RECT ellipse = {190, 70, 230, 110};
    g_t::fill_ellipse(rt, &ellipse);
    g_t::draw_line(rt, 10, 120, 230, 120);
    // Cell 23 (stop: a square over x and y 12 to 52) at full size over red, and its grey copy over black.
    com_ptr_red(rt, D2D1::RectF(240, 70, 304, 134));
    // Probe (272, 102) is cell pixel (32, 32), inside the square. Probe (244, 74) is cell pixel
    // (4, 4), outside it, where the red must show through unchanged.
    image_cell(rt, dx->d2d_img16_bmp.get(), 23, 240, 70, 64);
    RECT black = {314, 70, 378, 134};
    g_t::fill_rect(rt, &black, false, color_t::black);
    // Black adds nothing to a blended pixel, so the probe at (346, 102) reads the grey copy's own
    // value and the one at (318, 74) reads plain black.
    image_cell(rt, dx->d2d_img16_g_bmp.get(), 23, 314, 70, 64);
    // A row of glyphs at toolbar size, the number field's pieces and the disabled veil.
    for (int i = 0; i < 12; ++i) image_cell(rt, dx->d2d_img16_bmp.get(), 19 + i, 10.0f + i * 20, 130, 16);
    rt->DrawBitmap(dx->d2d_di_back_bmp.get(), D2D1::RectF(250, 140, 274, 156));
    rt->DrawBitmap(dx->d2d_di_back_hover_bmp.get(), D2D1::RectF(280, 140, 304, 156));
    rt->DrawBitmap(dx->d2d_di_numbers_bmp.get(), D2D1::RectF(250, 160, 346, 176));
    RECT veil = {310, 140, 390, 156};
    // The face colour goes under the veil so that the disable brush has a known surface to cover.
    g_t::fill_rect(rt, &veil, false, color_t::face);
    g_t::fill_rect(rt, &veil, dx->d2d_disable_brush.get());
    // DirectWrite text.
    g_t::com_ptr_t<IDWriteTextFormat> format;
    dx->dw_factory->CreateTextFormat(L"メイリオ", nullptr, DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                     DWRITE_FONT_STRETCH_NORMAL, 16.0f, L"ja-jp", format.put());
    g_t::com_ptr_t<ID2D1SolidColorBrush> text_brush;
    rt->CreateSolidColorBrush(D2D1::ColorF(D2D1::ColorF::White), text_brush.put());
    // If either object is missing the text is left out, and the test then fails on its count of
    // bright pixels in the line at y 180.
    if (format && text_brush) {
      const wchar_t text[] = L"DirectWrite: 再生 Play";
      rt->DrawText(text, static_cast<UINT32>(wcslen(text)), format.get(), D2D1::RectF(10, 180, 240, 204),
                   text_brush.get());
    }
  }

  // Fills r with opaque red, using a brush that lives only for this call.
  static void com_ptr_red(ID2D1RenderTarget* rt, const D2D1_RECT_F& r) {
    g_t::com_ptr_t<ID2D1SolidColorBrush> red;
    rt->CreateSolidColorBrush(D2D1::ColorF(1.0f, 0.0f, 0.0f), red.put());
    rt->FillRectangle(r, red.get());
  }

  // Draws white text without a background box at y 210, the second line that the test scans for
  // bright pixels. The previous font is selected again at the end, because a GDI font must not be
  // deleted while a device context still holds it.
  void draw_gdi(HDC dc) {
    HGDIOBJ old = ::SelectObject(dc, font.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    const wchar_t text[] = L"GDI: ビューア 表示";
    ::TextOutW(dc, 10, 210, text, static_cast<int>(wcslen(text)));
    ::SelectObject(dc, old);
  }
};

class paint_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
};

// A top-level frame for the sample, placed at a fixed spot on the virtual screen.
HWND make_frame() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"paint_test_frame";
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
  ::RegisterClassW(&wc);
  // A popup without border or caption has a client area as large as the window, so the child fits
  // it exactly. Topmost keeps ordinary windows from covering it.
  return ::CreateWindowExW(WS_EX_TOPMOST, L"paint_test_frame", L"paint test", WS_POPUP | WS_VISIBLE, 100, 100,
                           client_w, client_h, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

// Compares each channel on its own, with the limit included: a red of 132 passes for 128 with
// tolerance 4, and 133 does not. Tolerance 0 asks for the exact colour.
bool close_to(uint32_t c, int r, int g, int b, int tolerance) {
  return std::abs(t::red(c) - r) <= tolerance && std::abs(t::green(c) - g) <= tolerance &&
         std::abs(t::blue(c) - b) <= tolerance;
}

TEST_F(paint_test, helpers_draw_the_expected_pixels_on_screen) {
  // Declared before the sample, so that the child window is destroyed before its parent.
  g_t::window_t frame(make_frame());
  ASSERT_TRUE(frame);
  sample_window_t sample(frame.get());
  ::UpdateWindow(sample.hwnd());
  t::pump_messages(300);
  // Read back what the window shows (other tests' windows may cover parts of the screen meanwhile).
  t::capture_t shot = t::capture_window(sample.hwnd());
  // The probes hold only for this size, so a different width ends the test here.
  ASSERT_EQ(shot.width, client_w);
  // Saved before the checks, so the picture is there to look at when a probe fails.
  shot.save_bmp(g_t::get_module_dir() + L"ui_paint_test.bmp");

  // One pixel with its expected colour. Solid fills mostly allow no deviation, while gradients
  // allow a few steps.
  struct probe_t {
    const char* what;
    int x, y;
    int r, g, b, tolerance;
  } probes[] = {
      {"white rectangle", 60, 35, 255, 255, 255, 0},
      {"face gradient, top row", 170, 10, 128, 128, 128, 4},
      {"face gradient, bottom row", 170, 59, 77, 77, 77, 5},
      {"pressed hover gradient, top row", 280, 10, 0, 69, 125, 4},
      {"pressed hover gradient, bottom row", 280, 59, 0, 97, 174, 5},
      {"arrow pointing right, inside", 30, 90, 255, 255, 255, 0},
      {"arrow pointing up, inside", 75, 92, 255, 255, 255, 0},
      {"ellipse centre", 210, 90, 255, 255, 255, 0},
      {"grey line", 120, 120, 128, 128, 128, 2},
      {"glyph cell, inside the glyph", 272, 102, 255, 255, 255, 0},
      {"glyph cell, transparent corner", 244, 74, 255, 0, 0, 0},
      {"grey copy of an opaque pixel", 346, 102, 62, 62, 62, 1},
      {"grey copy, transparent corner", 318, 74, 0, 0, 0, 0},
  };
  for (const probe_t& p : probes) {
    uint32_t c = shot.at(p.x, p.y);
    EXPECT_TRUE(close_to(c, p.r, p.g, p.b, p.tolerance))
        << p.what << " at (" << p.x << ", " << p.y << "): " << t::red(c) << "," << t::green(c) << "," << t::blue(c);
  }
  // The back gradient is dark everywhere and the arrow pointing right leaves its left corners free.
  EXPECT_LT(t::red(shot.at(12, 72)), 60);
  // Both texts put bright pixels into their lines.
  for (int top : {180, 210}) {
    // Counts pixels with a green value above 200 in a band 230 wide and 24 high. No shape reaches
    // these rows, so only text can supply them.
    int bright = 0;
    for (int y = top; y < top + 24; ++y)
      for (int x = 10; x < 240; ++x) bright += t::green(shot.at(x, y)) > 200;
    EXPECT_GT(bright, 50) << "text line at y " << top;
  }
}

}  // namespace
