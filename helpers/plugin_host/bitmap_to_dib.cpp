// Packed DIBs from thumbnail bitmaps. Any thread.
#include "helpers/plugin_host/bitmap_to_dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace g_t {

SIZE thumb_size(int width, int height) {
  if (width <= max_thumb_side && height <= max_thumb_side) return {width, height};
  if (height > width) return {std::max(1, static_cast<int>(int64_t(width) * max_thumb_side / height)), max_thumb_side};
  return {max_thumb_side, std::max(1, static_cast<int>(int64_t(height) * max_thumb_side / width))};
}

std::vector<uint8_t> pack_dib(const BITMAPINFOHEADER& header, const uint8_t* rows) {
  int width = header.biWidth, height = std::abs(header.biHeight);
  if (width <= 0 || height <= 0) return {};
  SIZE to = thumb_size(width, height);
  BITMAPINFOHEADER out = header;
  out.biSize = sizeof out;
  out.biWidth = to.cx;
  out.biHeight = header.biHeight < 0 ? -to.cy : to.cy;  // row order stays as GDI gave it
  out.biPlanes = 1;
  out.biBitCount = 32;
  out.biCompression = BI_RGB;
  out.biSizeImage = 0;
  std::vector<uint8_t> dib(sizeof out + size_t(to.cx) * to.cy * 4);
  std::memcpy(dib.data(), &out, sizeof out);
  uint8_t* dst = dib.data() + sizeof out;
  // Each target pixel is the mean of the source pixels it covers (scaling only ever shrinks).
  for (int y = 0; y < to.cy; ++y) {
    int y0 = static_cast<int>(int64_t(y) * height / to.cy), y1 = static_cast<int>(int64_t(y + 1) * height / to.cy);
    for (int x = 0; x < to.cx; ++x) {
      int x0 = static_cast<int>(int64_t(x) * width / to.cx), x1 = static_cast<int>(int64_t(x + 1) * width / to.cx);
      uint64_t sum[4] = {};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* src = rows + (size_t(sy) * width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, src += 4)
          for (int c = 0; c < 4; ++c) sum[c] += src[c];
      }
      uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
      for (int c = 0; c < 4; ++c) *dst++ = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
  }
  return dib;
}

std::vector<uint8_t> bitmap_to_dib(HBITMAP bitmap) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return {};
  std::vector<uint8_t> dib;
  // Room for a colour table, which GDI may describe for bitmaps of 8 bits or fewer.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info = {};
  info.header.biSize = sizeof info.header;
  if (::GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) &&
      info.header.biHeight != 0 && info.header.biWidth > 0) {
    int height = std::abs(info.header.biHeight);
    info.header.biPlanes = 1;
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    info.header.biSizeImage = 0;
    info.header.biClrUsed = 0;
    uint64_t bytes = uint64_t(info.header.biWidth) * height * 4;
    std::vector<uint8_t> rows;
    try {
      if (bytes <= 0x7FFFFFFF) rows.resize(static_cast<size_t>(bytes));
    } catch (const std::bad_alloc&) {
      rows.clear();
    }
    if (!rows.empty() && ::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), rows.data(),
                                     reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height)
      dib = pack_dib(info.header, rows.data());
  }
  ::DeleteDC(dc);
  return dib;
}

}  // namespace g_t
