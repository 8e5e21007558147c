// Widening decoded pixels to 32 bits per pixel. Pure; any thread.
#include <cstdint>
#include <cstdlib>

#include "filesys/filesys_t.h"

namespace g_t {

namespace {

// Each row of `width` source pixels of `bytes` bytes, padded to 4, becomes `width` 4-byte pixels.
template <class Pixel>
void* widen_rows(const void* pixels, int width, int height, int bytes, Pixel&& pixel) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t stride = (static_cast<size_t>(width) * bytes + 3) & ~size_t{3};
  auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * height * 4));
  if (!out) return nullptr;
  const auto* src = static_cast<const uint8_t*>(pixels);
  uint8_t* dst = out;
  for (int y = 0; y < height; ++y, src += stride)
    for (int x = 0; x < width; ++x, dst += 4) {
      pixel(src + static_cast<size_t>(x) * bytes, dst);
      dst[3] = 255;
    }
  return out;
}

}  // namespace

void* filesys_t::convert_24bit_to_32bit(const void* pixels, int width, int height) {
  return widen_rows(pixels, width, height, 3, [](const uint8_t* s, uint8_t* d) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  });
}

void* filesys_t::convert_8bit_to_32bit(const void* pixels, int width, int height) {
  return widen_rows(pixels, width, height, 1, [](const uint8_t* s, uint8_t* d) { d[0] = d[1] = d[2] = *s; });
}

void* filesys_t::convert_8bit_pallet_to_32bit(const void* pixels, const BITMAPINFO* info) {
  const RGBQUAD* palette = info->bmiColors;
  return widen_rows(pixels, info->bmiHeader.biWidth, info->bmiHeader.biHeight, 1, [palette](const uint8_t* s, uint8_t* d) {
    const RGBQUAD& c = palette[*s];
    d[0] = c.rgbBlue;
    d[1] = c.rgbGreen;
    d[2] = c.rgbRed;
  });
}

}  // namespace g_t
