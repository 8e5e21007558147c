// The image viewer's view: a picture's mip-mapped texture, the page copy resampled to its on-screen size
// and the quad draw both use. UI thread, on the process's immediate context.
#include <d3d11.h>

#include "core/base/com_ptr.h"
#include "ui/device/dx11.h"
#include "viewer/render/resample_plan.h"
#include "viewer/render/viewer_dx11_res.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

// Takes a picture from loaded pixels to a texture that can be drawn one to one. The pixels are
// uploaded once, with smaller levels made from them; a rectangle of that texture is then rendered
// into a second one of the page's on-screen size, which later frames can reuse. Picture rows are
// stored bottom first, and the resampling pass turns them over. Both textures are returned as a
// view whose reference passes to the caller, or as null on failure. Each draw overwrites the same
// vertex and constant buffers, so a quad's data lasts only for its own draw.
ID3D11ShaderResourceView* viewer_view_t::create_srv(ID3D11DeviceContext* context, void* pixels, int width, int height,
                                                    int* mips) {
  ID3D11Device* dev = dx11_t::inst()->dev.get();
  *mips = mip_count(width);
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = *mips;
  desc.ArraySize = 1;
  // Uploaded as the loader keeps it (blue, green, red, alpha): red holds blue until the final pass.
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  // GenerateMips renders each level from the one above, so it needs the render-target binding and
  // the flag below besides the shader binding.
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  desc.MiscFlags = D3D11_RESOURCE_MISC_GENERATE_MIPS;
  com_ptr_t<ID3D11Texture2D> texture;
  // Not fatal: the page is tried again at the next frame.
  if (width < 1 || height < 1 || FAILED(dev->CreateTexture2D(&desc, nullptr, texture.put()))) return nullptr;
  // Fills level 0 only. Rows are taken as 4 bytes a pixel without padding, so a width of 1000
  // means a pitch of 4000 bytes.
  context->UpdateSubresource(texture.get(), 0, nullptr, pixels, width * 4, 0);
  D3D11_SHADER_RESOURCE_VIEW_DESC view_desc = {};
  view_desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  view_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view_desc.Texture2D.MipLevels = *mips;
  com_ptr_t<ID3D11ShaderResourceView> view;
  if (FAILED(dev->CreateShaderResourceView(texture.get(), &view_desc, view.put()))) return nullptr;
  // Has to follow the upload, since the lower levels are computed from what level 0 holds now.
  context->GenerateMips(view.get());
  // The view keeps its texture alive, so the local texture pointer may let go.
  return view.detach();
}

ID3D11ShaderResourceView* viewer_view_t::update_resize_srv(int dst_w, int dst_h, ID3D11ShaderResourceView* src,
                                                           int src_x, int src_y, int src_w, int src_h, int tex_w,
                                                           int tex_h, int mips) {
  dx11_t* dx = dx11_t::inst();
  ID3D11DeviceContext* dc = dx->dc.get();
  // A size of 0 would make the texture creation fail and would divide by zero in the plan's ratio
  // and coordinates.
  dst_w = at_least_one(dst_w);
  dst_h = at_least_one(dst_h);
  src_w = at_least_one(src_w);
  src_h = at_least_one(src_h);
  tex_w = at_least_one(tex_w);
  tex_h = at_least_one(tex_h);

  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = dst_w;
  desc.Height = dst_h;
  // One level is enough, as the copy is made at the size it is shown.
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  // Rendered into here, then read as a texture by draw_page.
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET;
  com_ptr_t<ID3D11Texture2D> texture;
  com_ptr_t<ID3D11RenderTargetView> target;
  com_ptr_t<ID3D11ShaderResourceView> view;
  if (FAILED(dx->dev->CreateTexture2D(&desc, nullptr, texture.put())) ||
      FAILED(dx->dev->CreateRenderTargetView(texture.get(), nullptr, target.put())) ||
      FAILED(dx->dev->CreateShaderResourceView(texture.get(), nullptr, view.put())))
    return nullptr;

  // OMGetRenderTargets adds a reference to the target it returns; this pointer holds it until the
  // function ends.
  com_ptr_t<ID3D11RenderTargetView> saved;
  dc->OMGetRenderTargets(1, saved.put(), nullptr);
  ID3D11RenderTargetView* targets[] = {target.get()};
  dc->OMSetRenderTargets(1, targets, nullptr);
  const D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(dst_w), static_cast<float>(dst_h), 0, 1};
  dc->RSSetViewports(1, &viewport);

  // The quad fills the target while its coordinates pick out the source rectangle. The right 1000
  // columns of a 2000 x 1400 texture give u from 0.5 to 1 and v from 1 at the top to 0 at the
  // bottom.
  const quad_uv_t uv = resample_source_uv(src_x, src_y, src_w, src_h, tex_w, tex_h);
  float quad[dx11_res_t::vertex_count * 5];
  dx11_res_t::fill_quad(quad, uv.u0, uv.u1, uv.v_top, uv.v_bottom);
  const resample_pass_t pass = choose_resample_pass(dst_w, dst_h, src_w, src_h, tex_w, tex_h, mips);
  // Indexed by the plan's level, 0 to 3; only a reducing pass goes above 0.
  ID3D11SamplerState* level_samplers[] = {sampler0.get(), sampler1.get(), sampler2.get(), sampler3.get()};
  ID3D11PixelShader* shader = pass.kind == resample_kind_t::copy      ? nor_ps.get()
                              : pass.kind == resample_kind_t::enlarge ? mag_ps.get()
                                                                      : min_ps.get();
  const float black[4] = {0, 0, 0, 1};
  // draw_quad blends, so where the shader's output alpha is below 1 this black shows through in
  // the copy's colour.
  dc->ClearRenderTargetView(target.get(), black);
  draw_quad(quad, shader, level_samplers[pass.level], src, pass.constants);

  ID3D11RenderTargetView* restored[] = {saved.get()};
  // This also unbinds the copy as a target; Direct3D does not let a texture be read by a shader
  // while it is being rendered to.
  dc->OMSetRenderTargets(1, restored, nullptr);
  return view.detach();
}

void viewer_view_t::draw_quad(const float quad[20], ID3D11PixelShader* shader, ID3D11SamplerState* state,
                              ID3D11ShaderResourceView* srv, const float constants[4]) {
  ID3D11DeviceContext* dc = dx11_t::inst()->dc.get();
  // With no box given the whole buffer is replaced, so callers must pass all 20 floats here and
  // all 4 constants below.
  dc->UpdateSubresource(vertex_buffer.get(), 0, nullptr, quad, 0, 0);
  dc->UpdateSubresource(const_buffer.get(), 0, nullptr, constants, 0, 0);
  dc->IASetInputLayout(input_layout.get());
  dc->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  UINT stride = dx11_res_t::vertex_bytes, offset = 0;
  ID3D11Buffer* vb = vertex_buffer.get();
  dc->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
  dc->VSSetShader(vertex_shader.get(), nullptr, 0);
  // The context is shared by the whole process: a shader that other drawing left in one of these
  // stages would otherwise take part in this draw.
  dc->HSSetShader(nullptr, nullptr, 0);
  dc->DSSetShader(nullptr, nullptr, 0);
  dc->GSSetShader(nullptr, nullptr, 0);
  dc->CSSetShader(nullptr, nullptr, 0);
  dc->PSSetShader(shader, nullptr, 0);
  dc->PSSetShaderResources(0, 1, &srv);
  dc->PSSetSamplers(0, 1, &state);
  ID3D11Buffer* cb = const_buffer.get();
  dc->PSSetConstantBuffers(0, 1, &cb);
  const float factor[4] = {0, 0, 0, 0};
  dc->OMSetBlendState(blend_state.get(), factor, 0xFFFFFFFF);
  dc->Draw(dx11_res_t::vertex_count, 0);
  // The copy is read as a texture next; it must not stay bound as a shader input.
  ID3D11ShaderResourceView* none = nullptr;
  dc->PSSetShaderResources(0, 1, &none);
}

}  // namespace g_t
