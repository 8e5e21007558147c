// The three converters of decoded pictures to 32-bit pixels; rows keep their order. Pure; any thread.
#include "filesys/thumbs/picture_convert.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "filesys/filesys_t.h"

namespace g_t {

namespace picture {

uint64_t padded_stride(int width, int bits) {
  if (width <= 0 || bits <= 0) return 0;
  return (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
}

uint64_t bytes_32bit(int width, int height) {
  if (width <= 0 || height <= 0) return 0;
  uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  return bytes > static_cast<uint64_t>(INT_MAX) ? 0 : bytes;
}

}  // namespace picture

namespace {

// The output block of a converter, or null when the picture is empty or too large.
uint8_t* alloc_32bit(int width, int height) {
  uint64_t bytes = picture::bytes_32bit(width, height);
  return bytes ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
}

}  // namespace

void* filesys_t::convert_24bit_to_32bit(const void* pixels, int width, int height) {
  uint8_t* out = alloc_32bit(width, height);
  if (!out) return nullptr;
  const size_t stride = static_cast<size_t>(picture::padded_stride(width, 24));
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  uint8_t* dst = out;
  for (int y = 0; y < height; ++y, src += stride) {
    const uint8_t* s = src;
    for (int x = 0; x < width; ++x, s += 3, dst += 4) {
      dst[0] = s[0];
      dst[1] = s[1];
      dst[2] = s[2];
      dst[3] = 255;
    }
  }
  return out;
}

void* filesys_t::convert_8bit_to_32bit(const void* pixels, int width, int height) {
  uint8_t* out = alloc_32bit(width, height);
  if (!out) return nullptr;
  const size_t stride = static_cast<size_t>(picture::padded_stride(width, 8));
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  uint8_t* dst = out;
  for (int y = 0; y < height; ++y, src += stride) {
    for (int x = 0; x < width; ++x, dst += 4) {
      dst[0] = dst[1] = dst[2] = src[x];
      dst[3] = 255;
    }
  }
  return out;
}

void* filesys_t::convert_8bit_pallet_to_32bit(const void* pixels, const BITMAPINFO* info, int info_size) {
  if (!info || info_size < static_cast<int>(sizeof(BITMAPINFOHEADER))) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  const int width = h.biWidth;
  const int height = h.biHeight;  // bottom-up rows only, like every picture a host sends
  uint8_t* out = alloc_32bit(width, height);
  if (!out) return nullptr;
  // The palette holds what the header announces (256 when it says 0), as far as the block reaches.
  size_t entries = h.biClrUsed && h.biClrUsed < 256 ? h.biClrUsed : 256;
  const size_t in_block = (static_cast<size_t>(info_size) - sizeof(BITMAPINFOHEADER)) / sizeof(RGBQUAD);
  if (entries > in_block) entries = in_block;
  // Indices past the palette come out opaque black.
  uint32_t colours[256];
  for (size_t i = 0; i < 256; ++i) {
    RGBQUAD q = {};
    if (i < entries)
      std::memcpy(&q, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER) + i * sizeof(RGBQUAD),
                  sizeof q);
    colours[i] = q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16) | 0xFF000000u;
  }
  const size_t stride = static_cast<size_t>(picture::padded_stride(width, 8));
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  uint8_t* dst = out;
  for (int y = 0; y < height; ++y, src += stride)
    for (int x = 0; x < width; ++x, dst += 4) std::memcpy(dst, &colours[src[x]], 4);
  return out;
}

}  // namespace g_t
