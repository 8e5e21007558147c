// Decoded pictures from a plug-in host widened to 32 bits per pixel, with the reply's header checked
// first. Pure; any thread.
#pragma once
#include <windows.h>

#include <cstddef>

namespace g_t {

struct widened_picture_t {
  const void* pixels = nullptr;  // width x height x 4 bytes, rows in the reply's order
  void* converted = nullptr;     // the caller frees it with free(); null when `pixels` is the reply's own
  int width = 0, height = 0;
};

// False (nothing decoded) for a header shorter than 40 bytes, a width or height that is not positive,
// a picture of more than 2^31 - 1 bytes at 32 bits, a depth other than 32, 24 and 8, a pixel block
// shorter than the header's rows, or a converter without memory. An 8-bit reply with a header of at most
// 44 bytes is grey; a longer one indexes the palette behind the 40-byte header.
bool widen_picture(const BITMAPINFO* info, int info_size, const void* pixels, size_t pixel_bytes,
                   widened_picture_t* out);

}  // namespace g_t
