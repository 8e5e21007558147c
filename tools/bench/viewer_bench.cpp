// The image viewer's GPU passes at 3840 x 2160: milliseconds per resample of a page copy (Spline36 from
// 1920 x 1080, windowed sinc from 7680 x 4320), per final sharpening pass, and per plain 1:1 copy at the
// same size as the baseline; each pass waited for with an event query. Usage: viewer_bench [repeats].
// Main thread.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <windows.h>
#include <d3d11.h>

#include "bench_clock.h"
#include "core/base/com_ptr.h"
#include "tests/viewer/view_support.h"
#include "ui/device/dx11.h"
#include "viewer/render/viewer_dx11_res.h"

namespace {

using g_t::com_ptr_t;
constexpr int out_w = 3840, out_h = 2160;

// Waits until the GPU has done everything issued so far.
void finish() {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
  com_ptr_t<ID3D11Query> query;
  if (FAILED(dx->dev->CreateQuery(&desc, query.put()))) return;
  dx->dc->End(query.get());
  BOOL done = FALSE;
  while (dx->dc->GetData(query.get(), &done, sizeof done, 0) != S_OK) ::Sleep(0);
}

// A picture's texture made as the view makes it, from noise pixels.
com_ptr_t<ID3D11ShaderResourceView> picture(g_t::viewer_view_t* view, int w, int h, int* mips) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  uint32_t x = 12345;
  for (uint32_t& p : pixels) p = (x = x * 1664525u + 1013904223u) | 0xFF000000u;
  com_ptr_t<ID3D11ShaderResourceView> srv;
  srv.attach(view->create_srv(g_t::dx11_t::inst()->dc.get(), pixels.data(), w, h, mips));
  finish();
  return srv;
}

// Milliseconds per resample of the whole w x h texture into the 4K target.
double resample_ms(g_t::viewer_view_t* view, ID3D11ShaderResourceView* src, int w, int h, int mips, int repeats) {
  com_ptr_t<ID3D11ShaderResourceView> copy;
  copy.attach(view->update_resize_srv(out_w, out_h, src, 0, 0, w, h, w, h, mips));  // warm-up
  finish();
  const double start = now_seconds();
  for (int i = 0; i < repeats; ++i) {
    copy.attach(view->update_resize_srv(out_w, out_h, src, 0, 0, w, h, w, h, mips));
    finish();
  }
  return (now_seconds() - start) * 1000 / repeats;
}

// Milliseconds per final sharpening pass of a 4K copy into a 4K target, as a frame draws a page.
double final_pass_ms(ID3D11ShaderResourceView* copy, int repeats) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  ID3D11DeviceContext* dc = dx->dc.get();
  const auto& res = g_t::viewer_view_t::dx11_res_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = out_w;
  desc.Height = out_h;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  com_ptr_t<ID3D11Texture2D> target;
  com_ptr_t<ID3D11RenderTargetView> rtv;
  if (FAILED(dx->dev->CreateTexture2D(&desc, nullptr, target.put())) ||
      FAILED(dx->dev->CreateRenderTargetView(target.get(), nullptr, rtv.put())))
    return -1;
  float quad[20];
  res.fill_quad_at(quad, -1, 1, 1, -1, 1, 0, 1, 0, 1);
  const float constants[4] = {1.0f / out_w, 1.0f / out_h, 0.6f, 0};
  dc->UpdateSubresource(res.vertex_buffer.get(), 0, nullptr, quad, 0, 0);
  dc->UpdateSubresource(res.const_buffer.get(), 0, nullptr, constants, 0, 0);
  ID3D11RenderTargetView* rtvs[] = {rtv.get()};
  dc->OMSetRenderTargets(1, rtvs, nullptr);
  const D3D11_VIEWPORT viewport = {0, 0, out_w, out_h, 0, 1};
  dc->RSSetViewports(1, &viewport);
  UINT stride = res.vertex_bytes, offset = 0;
  ID3D11Buffer* vb = res.vertex_buffer.get();
  dc->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
  dc->IASetInputLayout(res.input_layout.get());
  dc->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  dc->VSSetShader(res.vertex_shader.get(), nullptr, 0);
  dc->PSSetShader(res.pixel_shader.get(), nullptr, 0);
  dc->PSSetShaderResources(0, 1, &copy);
  ID3D11SamplerState* sampler = res.sampler.get();
  dc->PSSetSamplers(0, 1, &sampler);
  ID3D11Buffer* cb = res.const_buffer.get();
  dc->PSSetConstantBuffers(0, 1, &cb);
  const float factor[4] = {0, 0, 0, 0};
  dc->OMSetBlendState(res.blend_state.get(), factor, 0xFFFFFFFF);
  const float black[4] = {0, 0, 0, 1};
  dc->ClearRenderTargetView(rtv.get(), black);
  dc->Draw(4, 0);  // warm-up
  finish();
  const double start = now_seconds();
  for (int i = 0; i < repeats; ++i) {
    dc->ClearRenderTargetView(rtv.get(), black);
    dc->Draw(4, 0);
    finish();
  }
  const double ms = (now_seconds() - start) * 1000 / repeats;
  ID3D11ShaderResourceView* none = nullptr;
  dc->PSSetShaderResources(0, 1, &none);
  dc->OMSetRenderTargets(0, nullptr, nullptr);
  return ms;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int repeats = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
  g_t::test::viewer_run_t run;
  g_t::viewer_view_t* view = run.view();

  int mips_hd = 0, mips_8k = 0, mips_4k = 0;
  com_ptr_t<ID3D11ShaderResourceView> hd = picture(view, 1920, 1080, &mips_hd);
  com_ptr_t<ID3D11ShaderResourceView> uhd = picture(view, out_w, out_h, &mips_4k);
  com_ptr_t<ID3D11ShaderResourceView> big = picture(view, 7680, 4320, &mips_8k);
  if (!hd || !uhd || !big) {
    std::printf("viewer_bench: a picture texture could not be made\n");
    return 1;
  }
  std::printf("viewer_bench: %d repeats each, target %d x %d\n", repeats, out_w, out_h);
  std::printf("  1:1 copy (baseline)             %8.2f ms\n", resample_ms(view, uhd.get(), out_w, out_h, mips_4k, repeats));
  std::printf("  Spline36 from 1920 x 1080       %8.2f ms\n", resample_ms(view, hd.get(), 1920, 1080, mips_hd, repeats));
  std::printf("  windowed sinc from 7680 x 4320  %8.2f ms\n", resample_ms(view, big.get(), 7680, 4320, mips_8k, repeats));
  com_ptr_t<ID3D11ShaderResourceView> copy;
  copy.attach(view->update_resize_srv(out_w, out_h, uhd.get(), 0, 0, out_w, out_h, out_w, out_h, mips_4k));
  std::printf("  final sharpening pass           %8.2f ms\n", final_pass_ms(copy.get(), repeats));
  return 0;
}
