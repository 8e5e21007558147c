// An icon's pixels, read on any thread, and later its Direct3D texture, made on the UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <cstdint>
#include <memory>

#include "core/base/com_ptr.h"

namespace g_t {

class icon_t {
 public:
  // Reads the colour bitmap of `icon` as a 32-bit bottom-up DIB; the icon stays the caller's. An icon
  // without a colour bitmap gives no pixels.
  explicit icon_t(HICON icon);
  icon_t(const icon_t&) = delete;
  icon_t& operator=(const icon_t&) = delete;

  // Makes the texture (R8G8B8A8, rows as stored: the bottom row first) and its view, then frees the
  // pixels; does nothing without pixels. UI thread.
  void create_srv();

  com_ptr_t<ID3D11ShaderResourceView> srv;
  // A BITMAPINFOHEADER followed by width x height pixels (blue, green, red, alpha); null when none.
  std::unique_ptr<uint8_t[]> pixels;
  int width = 0, height = 0;
};

}  // namespace g_t
