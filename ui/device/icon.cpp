// Icon pixels (any thread, GDI on memory objects only) and icon textures (UI thread).
#include "ui/device/icon.h"

#include <cstring>

#include "core/base/handles.h"
#include "core/base/trace.h"
#include "ui/device/back_dc.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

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
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA sd = {pixels.get() + sizeof(BITMAPINFOHEADER), static_cast<UINT>(width) * 4, 0};
  com_ptr_t<ID3D11Texture2D> texture;
  TRACE_AS(SUCCEEDED(dx->dev->CreateTexture2D(&desc, &sd, texture.put())),
           "SUCCEEDED ( dx->dev->CreateTexture2D( &desc, &sd, &texture ) )");
  D3D11_SHADER_RESOURCE_VIEW_DESC srv_desc = {};
  srv_desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  srv_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  srv_desc.Texture2D.MostDetailedMip = 0;
  srv_desc.Texture2D.MipLevels = 1;
  TRACE_AS(SUCCEEDED(dx->dev->CreateShaderResourceView(texture.get(), &srv_desc, srv.put())),
           "SUCCEEDED ( dx->dev->CreateShaderResourceView( texture, &srv_desc, &srv ) )");
  pixels.reset();
}

}  // namespace g_t
