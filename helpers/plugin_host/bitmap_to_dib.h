// Shell thumbnails as packed DIBs: a 40-byte header and 32-bit rows, at most 1024 pixels a side.
// Any thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace g_t {

constexpr int max_thumb_side = 1024;

// The bitmap as a packed DIB, scaled down to fit 1024 x 1024 keeping its aspect; empty on failure.
std::vector<uint8_t> bitmap_to_dib(HBITMAP bitmap);

// The packed DIB of 32-bit rows described by `header` (biHeight negative for top-down rows, kept
// so), scaled by area averaging when a side exceeds 1024.
std::vector<uint8_t> pack_dib(const BITMAPINFOHEADER& header, const uint8_t* rows);

// The size a picture of width x height (height > 0) is scaled to.
SIZE thumb_size(int width, int height);

}  // namespace g_t
