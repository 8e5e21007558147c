// Still pictures' textures. UI thread.
#include "ui/device/pixel_texture.h"

#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

// Uploads the pixels in one step and wraps the texture in a view. Direct3D copies the pixels
// during CreateTexture2D, so the caller may free them on return, as icon_t::create_srv does.
com_ptr_t<ID3D11ShaderResourceView> make_pixel_srv(const void* pixels, int width, int height) {
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  // An immutable texture can't be written later, so its pixels must be passed at creation.
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  // The row pitch is in bytes: a width of 32 gives 128.
  D3D11_SUBRESOURCE_DATA sd = {pixels, static_cast<UINT>(width) * 4, 0};
  com_ptr_t<ID3D11Texture2D> texture;
  TRACE_AS(SUCCEEDED(dx->dev->CreateTexture2D(&desc, &sd, texture.put())),
           "SUCCEEDED ( dx->dev->CreateTexture2D( &desc, &sd, &texture ) )");
  D3D11_SHADER_RESOURCE_VIEW_DESC srv_desc = {};
  srv_desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  srv_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  srv_desc.Texture2D.MostDetailedMip = 0;
  srv_desc.Texture2D.MipLevels = 1;
  com_ptr_t<ID3D11ShaderResourceView> srv;
  TRACE_AS(SUCCEEDED(dx->dev->CreateShaderResourceView(texture.get(), &srv_desc, srv.put())),
           "SUCCEEDED ( dx->dev->CreateShaderResourceView( texture, &srv_desc, &srv ) )");
  // The view keeps its own reference to the texture, which therefore outlives the local pointer.
  return srv;
}

}  // namespace g_t
