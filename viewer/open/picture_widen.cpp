// Widening decoded pictures to 32 bits per pixel. Pure; any thread.
#include "viewer/open/picture_widen.h"

#include <cstdint>

#include "filesys/filesys_t.h"

namespace g_t {

bool widen_picture(const BITMAPINFO* info, int info_size, const void* pixels, size_t pixel_bytes,
                   widened_picture_t* out) {
  *out = {};
  if (!info || !pixels || info_size < static_cast<int>(sizeof(BITMAPINFOHEADER))) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Sizes from a host are not trusted: all arithmetic in 64 bits, the result within an int.
  if (h.biWidth <= 0 || h.biHeight <= 0) return false;
  const int64_t w = h.biWidth, rows = h.biHeight;
  if (w * rows * 4 > INT32_MAX) return false;
  int64_t stride;
  switch (h.biBitCount) {
    case 32: stride = w * 4; break;
    case 24: stride = (3 * w + 3) & ~int64_t{3}; break;
    case 8: stride = (w + 3) & ~int64_t{3}; break;
    default: return false;
  }
  if (static_cast<uint64_t>(stride * rows) > pixel_bytes) return false;
  const int width = static_cast<int>(w), height = static_cast<int>(rows);
  void* converted = nullptr;
  if (h.biBitCount == 32) {
    out->pixels = pixels;
  } else if (h.biBitCount == 24) {
    converted = filesys_t::convert_24bit_to_32bit(pixels, width, height);
  } else if (info_size <= 44) {
    converted = filesys_t::convert_8bit_to_32bit(pixels, width, height);
  } else {
    // The palette is read only as far as the header reaches; indices past it come out opaque black.
    converted = filesys_t::convert_8bit_pallet_to_32bit(pixels, info, info_size);
  }
  if (h.biBitCount != 32) {
    if (!converted) return false;
    out->pixels = converted;
    out->converted = converted;
  }
  out->width = width;
  out->height = height;
  return true;
}

}  // namespace g_t
