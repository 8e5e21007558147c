// One text's texture: rendered through the process-wide manager and made into a Direct3D texture. UI thread.
#include "panes/filelist/paint/text_texture.h"

#include "core/base/trace.h"
#include "ui/device/dx11.h"
#include "ui/device/step.h"

namespace g_t {

text_texture_t::~text_texture_t() { region.release(); }

void text_texture_t::create(const wchar_t* text, HFONT font, int width, int height, UINT format) {
  this->width = width;
  this->height = height;
  region.release();
  srv.reset();
  region = text_texture_mgr_t::inst()->create_mmf_resource_t(text, font, width, height, format, &truncated);
}

void text_texture_t::create_srv() {
  TRACE_ENTER();
  if (!region.entry || width < 1 || height < 1) return;
  mmf_resource_t::mapper_t mapper(&region);
  if (!mapper.view) return;  // the pixels cannot be reached now: no texture rather than an empty one
  dx11_t* dx = dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = static_cast<UINT>(width);
  desc.Height = static_cast<UINT>(height);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  // GDI's bytes as they are: blue lands in red, which white and grey text do not show.
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA sd = {mapper.view, static_cast<UINT>(width) * 4, 0};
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
}

}  // namespace g_t
