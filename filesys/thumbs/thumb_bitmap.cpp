// Thumbnails made from decoded pictures and from shell thumbnails: checks of the source, sizing,
// the alpha rules, halftone scaling and the region that holds the result. Any thread.
#include <windows.h>
#include <timeapi.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/clients/sandbox_replies.h"
#include "filesys/filesys_t.h"
#include "filesys/thumbs/picture_convert.h"

namespace g_t {

namespace {

bool any_alpha_below_255(const uint8_t* pixels, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (pixels[i * 4 + 3] != 255) return true;
  return false;
}

bool all_alpha_0(const uint8_t* pixels, uint64_t count) {
  for (uint64_t i = 0; i < count; ++i)
    if (pixels[i * 4 + 3] != 0) return false;
  return true;
}

// A region holding a 40-byte header and `w` x `h` pixels scaled from `src`; empty when the size is
// not positive, too large, or the region cannot be had or scaled into.
mmf_resource_t scaled_region(const BITMAPINFOHEADER& source_header, int64_t w, int64_t h, const void* src, int src_w,
                             int src_h, bool alpha) {
  if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX) return {};
  const uint64_t pixel_bytes = picture::bytes_32bit(static_cast<int>(w), static_cast<int>(h));
  if (!pixel_bytes || pixel_bytes + sizeof(BITMAPINFOHEADER) > INT_MAX) return {};
  mmf_resource_t region =
      memory_mapped_file_t::inst().alloc(static_cast<int>(pixel_bytes + sizeof(BITMAPINFOHEADER)));
  if (!region.entry) return {};
  bool made = false;
  {
    mmf_resource_t::mapper_t map(&region);
    if (map.view) {
      auto* header = static_cast<BITMAPINFOHEADER*>(map.view);
      made = filesys_t::resize(header + 1, static_cast<int>(w), static_cast<int>(h), src, src_w, src_h, alpha);
      if (made) {
        *header = source_header;
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = static_cast<LONG>(w);
        header->biHeight = static_cast<LONG>(h);
        header->biPlanes = 1;
        header->biBitCount = 32;
        header->biCompression = BI_RGB;
        header->biSizeImage = 0;
      }
    }
  }
  if (!made) region.release();
  return region;
}

}  // namespace

mmf_resource_t filesys_t::create_bitmap(const void* pixels, int pixel_size, const BITMAPINFO* info, int info_size,
                                        int width, int max_height) {
  if (!pixels || !info || pixel_size <= 0 || info_size < static_cast<int>(sizeof(BITMAPINFOHEADER))) return {};
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int w = header.biWidth, h = header.biHeight;
  // The host's reply is checked again here: rows must fit the pixels it sent.
  if (w <= 0 || h <= 0 || picture::padded_stride(w, header.biBitCount) * static_cast<uint64_t>(h) >
                              static_cast<uint64_t>(pixel_size))
    return {};
  void* converted = nullptr;
  switch (header.biBitCount) {
    case 32: break;
    case 24: converted = convert_24bit_to_32bit(pixels, w, h); break;
    case 8:
      converted = info_size < 45 ? convert_8bit_to_32bit(pixels, w, h)
                                 : convert_8bit_pallet_to_32bit(pixels, info, info_size);
      break;
    default: return {};
  }
  if (header.biBitCount != 32 && !converted) return {};
  const auto* wide = static_cast<const uint8_t*>(converted ? converted : pixels);
  const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  // A picture whose alpha bytes are all 0 carries no alpha at all: it is shown opaque.
  const bool has_alpha = any_alpha_below_255(wide, count) && !all_alpha_0(wide, count);

  int64_t new_w = width, new_h = static_cast<int64_t>(h) * width / w;
  if (new_h > 2 * static_cast<int64_t>(width)) {
    new_h = 2 * static_cast<int64_t>(width);
    new_w = static_cast<int64_t>(w) * 2 * width / h;
  }
  if (new_h > max_height) {
    new_h = max_height;
    new_w = static_cast<int64_t>(w) * max_height / h;
  }
  mmf_resource_t result = scaled_region(header, new_w, new_h, wide, w, h, has_alpha);
  std::free(converted);
  return result;
}

mmf_resource_t filesys_t::extract_bmp_thumb_cache(path_t* path, int size, BITMAPINFO* dib, int dib_size,
                                                  DWORD start_time, const wchar_t* key, bool use_cache) {
  if (!dib || dib_size < static_cast<int>(sizeof(BITMAPINFOHEADER))) return {};
  const BITMAPINFOHEADER& header = dib->bmiHeader;
  const size_t head = sandbox_reply::header_bytes(header);
  const int w = header.biWidth, h = header.biHeight;
  if (header.biBitCount != 32 || head == 0 || head > static_cast<size_t>(dib_size) || w <= 0 || h <= 0 ||
      static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4 > static_cast<uint64_t>(dib_size) - head)
    return {};
  uint8_t* pixels = reinterpret_cast<uint8_t*>(dib) + head;
  const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
  if (all_alpha_0(pixels, count))
    for (uint64_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
  const bool has_alpha = any_alpha_below_255(pixels, count);

  if (use_cache && *key && !path->is_folder() &&
      static_cast<int>(::timeGetTime() - start_time) >= thumb_setting(false))
    store_thumb(path, key, &header, has_alpha);

  int64_t new_w = w, new_h = h;
  if (w > size || h > size) {
    if (h <= w) {
      new_w = size;
      new_h = static_cast<int64_t>(size) * h / w;
    } else {
      new_h = size;
      new_w = static_cast<int64_t>(size) * w / h;
    }
  }
  return scaled_region(header, new_w, new_h, pixels, w, h, has_alpha);
}

bool filesys_t::resize(void* dst, int dst_w, int dst_h, const void* src, int src_w, int src_h, bool alpha) {
  if (dst_w == src_w && dst_h == src_h) {
    // Nothing to scale (a cached thumbnail asked for at its stored size): the pixels are copied, with
    // the alpha rule below, instead of going through a surface.
    const size_t count = static_cast<size_t>(dst_w) * static_cast<size_t>(dst_h);
    std::memcpy(dst, src, count * 4);
    if (!alpha) {
      auto* out = static_cast<uint8_t*>(dst);
      for (size_t i = 0; i < count; ++i) out[i * 4 + 3] = 255;
    }
    return true;
  }
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return false;
  BITMAPINFO target = {};
  target.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  target.bmiHeader.biWidth = dst_w;
  target.bmiHeader.biHeight = -dst_h;  // top-down, like the source below: rows keep their order
  target.bmiHeader.biPlanes = 1;
  target.bmiHeader.biBitCount = 32;
  target.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(dc, &target, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) {
    ::DeleteDC(dc);
    return false;
  }
  BITMAPINFO source = target;
  source.bmiHeader.biWidth = src_w;
  source.bmiHeader.biHeight = -src_h;
  const size_t src_bytes = static_cast<size_t>(src_w) * static_cast<size_t>(src_h) * 4;
  const size_t dst_count = static_cast<size_t>(dst_w) * static_cast<size_t>(dst_h);
  // With alpha the source goes through a buffer one byte longer, so that a second pass one byte
  // further on finds each pixel's alpha where the red byte belongs and scales it the same way.
  uint8_t* shifted = nullptr;
  if (alpha) {
    shifted = static_cast<uint8_t*>(std::malloc(src_bytes + 1));
    if (!shifted) {
      ::DeleteObject(section);
      ::DeleteDC(dc);
      return false;
    }
    std::memcpy(shifted, src, src_bytes);
    shifted[src_bytes] = 0;
  }
  HGDIOBJ old = ::SelectObject(dc, section);
  ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::StretchDIBits(dc, 0, 0, dst_w, dst_h, 0, 0, src_w, src_h, alpha ? shifted : src, &source, DIB_RGB_COLORS, SRCCOPY);
  ::GdiFlush();
  auto* out = static_cast<uint8_t*>(dst);
  std::memcpy(out, bits, dst_count * 4);
  if (alpha) {
    ::StretchDIBits(dc, 0, 0, dst_w, dst_h, 0, 0, src_w, src_h, shifted + 1, &source, DIB_RGB_COLORS, SRCCOPY);
    ::GdiFlush();
    const auto* second = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < dst_count; ++i) out[i * 4 + 3] = second[i * 4 + 2];
    std::free(shifted);
  } else {
    for (size_t i = 0; i < dst_count; ++i) out[i * 4 + 3] = 255;
  }
  ::SelectObject(dc, old);
  ::DeleteObject(section);
  ::DeleteDC(dc);
  return true;
}

}  // namespace g_t
