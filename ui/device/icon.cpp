// Icon pixels (any thread, GDI on memory objects only) and icon textures (UI thread).
#include "ui/device/icon.h"

#include <cstring>

#include "core/base/handles.h"
#include "core/base/trace.h"
#include "ui/device/back_dc.h"
#include "ui/device/pixel_texture.h"

namespace g_t {

icon_t::icon_t(HICON icon) {
  memory_dc_t dc(::CreateCompatibleDC(nullptr));
  ICONINFO info = {};
  if (!::GetIconInfo(icon, &info)) return;
  bitmap_handle_t color(info.hbmColor), mask(info.hbmMask);  // deleted whatever path this takes
  if (!color || !dc) return;
  // Asked for the header only, GetDIBits may still write colour masks or a palette behind it.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } query = {};
  query.header.biSize = sizeof(BITMAPINFOHEADER);
  if (!::GetDIBits(dc.get(), color.get(), 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&query), DIB_RGB_COLORS))
    return;
  BITMAPINFOHEADER header = query.header;
  if (header.biHeight == 0 || header.biWidth <= 0) return;
  int w = header.biWidth, h = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  size_t bytes = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(w) * h * 4;
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes]());
  header.biHeight = h;  // bottom-up rows
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  header.biSizeImage = 0;
  header.biClrUsed = 0;
  std::memcpy(block.get(), &header, sizeof(header));
  if (::GetDIBits(dc.get(), color.get(), 0, h, block.get() + sizeof(header),
                  reinterpret_cast<BITMAPINFO*>(block.get()), DIB_RGB_COLORS) != h)
    return;
  pixels = std::move(block);
  width = w;
  height = h;
}

void icon_t::create_srv() {
  TRACE_ENTER();
  if (!pixels) return;
  srv = make_pixel_srv(pixels.get() + sizeof(BITMAPINFOHEADER), width, height);
  pixels.reset();
}

}  // namespace g_t
