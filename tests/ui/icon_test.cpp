// Icons become bottom-up 32-bit pixels on any thread and textures on the UI thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <thread>

#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"
#include "ui/device/icon.h"

namespace {

// A 16 x 16 icon with an alpha channel: the top-left pixel is opaque red, the bottom-left opaque blue,
// everything else half-transparent green.
HICON make_icon() {
  BITMAPV5HEADER h = {};
  h.bV5Size = sizeof(h);
  h.bV5Width = 16;
  h.bV5Height = -16;  // top-down, so that row 0 is the top row
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  auto* px = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 256; ++i) px[i] = 0x80008000;
  px[0] = 0xFFFF0000;
  px[15 * 16] = 0xFF0000FF;
  HBITMAP mask = ::CreateBitmap(16, 16, 1, 1, nullptr);
  ICONINFO info = {TRUE, 0, 0, mask, color};
  HICON icon = ::CreateIconIndirect(&info);
  ::DeleteObject(color);
  ::DeleteObject(mask);
  return icon;
}

TEST(icon_texture, a_16_pixel_icon_gives_1024_bytes_of_bottom_up_pixels_then_a_texture) {
  g_t::test::init_com();
  HICON icon = make_icon();
  ASSERT_TRUE(icon);
  std::unique_ptr<g_t::icon_t> ic;
  std::thread([&] { ic = std::make_unique<g_t::icon_t>(icon); }).join();  // loaders read icons off the UI thread
  ::DestroyIcon(icon);
  ASSERT_TRUE(ic->pixels);
  EXPECT_EQ(ic->width, 16);
  EXPECT_EQ(ic->height, 16);
  BITMAPINFOHEADER header;
  std::memcpy(&header, ic->pixels.get(), sizeof(header));
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biBitCount, 32);
  EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
  EXPECT_GT(header.biHeight, 0);  // bottom-up
  const uint8_t* px = ic->pixels.get() + sizeof(header);
  // First stored row is the icon's bottom row: its first pixel is blue (bytes blue, green, red, alpha).
  EXPECT_EQ(px[0], 0xFF);
  EXPECT_EQ(px[2], 0x00);
  EXPECT_EQ(px[3], 0xFF);
  const uint8_t* top_left = px + 15 * 16 * 4;
  EXPECT_EQ(top_left[2], 0xFF);
  EXPECT_EQ(top_left[0], 0x00);
  EXPECT_EQ(px[4 * 5 + 3], 0x80);  // the alpha channel comes from the colour bitmap

  ic->create_srv();
  EXPECT_FALSE(ic->pixels);
  ASSERT_TRUE(ic->srv);
  D3D11_SHADER_RESOURCE_VIEW_DESC desc;
  ic->srv->GetDesc(&desc);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
  EXPECT_EQ(desc.ViewDimension, D3D11_SRV_DIMENSION_TEXTURE2D);
  ID3D11ShaderResourceView* view = ic->srv.get();
  ic->create_srv();  // nothing left to do
  EXPECT_EQ(ic->srv.get(), view);
}

TEST(icon_texture, an_icon_that_cannot_be_read_gives_an_empty_icon) {
  g_t::icon_t none(nullptr);
  EXPECT_FALSE(none.pixels);
  EXPECT_EQ(none.width, 0);
  none.create_srv();
  EXPECT_FALSE(none.srv);
  // A monochrome icon has no colour bitmap.
  BYTE and_bits[32], xor_bits[32];
  std::memset(and_bits, 0xFF, sizeof(and_bits));
  std::memset(xor_bits, 0, sizeof(xor_bits));
  HICON mono = ::CreateIcon(nullptr, 16, 16, 1, 1, and_bits, xor_bits);
  ASSERT_TRUE(mono);
  g_t::icon_t m(mono);
  EXPECT_FALSE(m.pixels);
  ::DestroyIcon(mono);
}

}  // namespace
