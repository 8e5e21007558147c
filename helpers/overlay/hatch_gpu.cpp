// The overlay's Direct3D 11 pieces and the drawing of a captured frame; see hatch_gpu.h for the threads.
#include "helpers/overlay/hatch_gpu.h"

#include <cfloat>
#include <cstdint>
#include <vector>

#include "resources/moving_hatch_ids.h"

namespace g_t {
namespace {

bool resource_bytes(int id, const wchar_t* type, const void** data, DWORD* size) {
  HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), type);
  HGLOBAL loaded = found ? ::LoadResource(nullptr, found) : nullptr;
  *data = loaded ? ::LockResource(loaded) : nullptr;
  *size = found ? ::SizeofResource(nullptr, found) : 0;
  return *data && *size;
}

// The hatch from its 24-bit bitmap: rows turned top-down, each pixel's three stored bytes in the first
// three channels, alpha 255.
bool make_hatch(hatch_gpu_t& gpu) {
  const void* data = nullptr;
  DWORD size = 0;
  if (!resource_bytes(IDB_HATCH, RT_BITMAP, &data, &size) || size < sizeof(BITMAPINFOHEADER)) return false;
  const auto* info = static_cast<const BITMAPINFOHEADER*>(data);
  const int w = info->biWidth, h = info->biHeight;
  const DWORD stride = (w * 3 + 3) & ~3u;
  if (info->biBitCount != 24 || w <= 0 || h <= 0 || info->biSize + stride * h > size) return false;
  const auto* bits = static_cast<const uint8_t*>(data) + info->biSize;
  std::vector<uint8_t> pixels(w * h * 4);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = bits + (h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[(y * w + x) * 4];
      p[0] = row[x * 3], p[1] = row[x * 3 + 1], p[2] = row[x * 3 + 2], p[3] = 255;
    }
  }
  D3D11_TEXTURE2D_DESC desc = texture_2d_desc(w, h, DXGI_FORMAT_R8G8B8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
  D3D11_SUBRESOURCE_DATA init = {pixels.data(), static_cast<UINT>(w * 4), 0};
  return SUCCEEDED(gpu.device->CreateTexture2D(&desc, &init, gpu.hatch.put())) &&
         SUCCEEDED(gpu.device->CreateShaderResourceView(gpu.hatch.get(), nullptr, gpu.hatch_view.put()));
}

bool make_shaders(hatch_gpu_t& gpu) {
  const void* vs = nullptr;
  const void* ps = nullptr;
  DWORD vs_size = 0, ps_size = 0;
  if (!resource_bytes(IDR_HATCH_VS, MAKEINTRESOURCEW(UNKNOWN_TYPE), &vs, &vs_size) ||
      !resource_bytes(IDR_HATCH_PS, MAKEINTRESOURCEW(UNKNOWN_TYPE), &ps, &ps_size))
    return false;
  const D3D11_INPUT_ELEMENT_DESC layout[] = {
      {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
      {"TEXCOORD", 1, DXGI_FORMAT_R32G32B32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
  };
  D3D11_BUFFER_DESC vb = {};
  vb.ByteWidth = sizeof(hatch_gpu_t::vertex_t) * hatch_gpu_t::vertex_count;
  vb.Usage = D3D11_USAGE_DEFAULT;
  vb.BindFlags = D3D11_BIND_VERTEX_BUFFER;
  return SUCCEEDED(gpu.device->CreateVertexShader(vs, vs_size, nullptr, gpu.vertex_shader.put())) &&
         SUCCEEDED(gpu.device->CreateInputLayout(layout, 3, vs, vs_size, gpu.input_layout.put())) &&
         SUCCEEDED(gpu.device->CreateBuffer(&vb, nullptr, gpu.vertex_buffer.put())) &&
         SUCCEEDED(gpu.device->CreatePixelShader(ps, ps_size, nullptr, gpu.pixel_shader.put()));
}

bool make_states(hatch_gpu_t& gpu) {
  D3D11_SAMPLER_DESC sampler = {};
  sampler.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
  sampler.AddressU = sampler.AddressV = sampler.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
  sampler.MaxAnisotropy = 16;
  sampler.MinLOD = -FLT_MAX;
  sampler.MaxLOD = FLT_MAX;
  D3D11_BLEND_DESC blend = {};
  for (auto& rt : blend.RenderTarget) {
    rt.BlendEnable = TRUE;
    rt.SrcBlend = D3D11_BLEND_SRC_ALPHA;
    rt.DestBlend = D3D11_BLEND_INV_SRC_ALPHA;
    rt.BlendOp = D3D11_BLEND_OP_ADD;
    rt.SrcBlendAlpha = D3D11_BLEND_ONE;
    rt.DestBlendAlpha = D3D11_BLEND_ZERO;
    rt.BlendOpAlpha = D3D11_BLEND_OP_ADD;
    rt.RenderTargetWriteMask = D3D11_COLOR_WRITE_ENABLE_ALL;
  }
  D3D11_BUFFER_DESC cb = {};
  cb.ByteWidth = 16;
  cb.Usage = D3D11_USAGE_DEFAULT;
  cb.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
  return SUCCEEDED(gpu.device->CreateSamplerState(&sampler, gpu.sampler.put())) &&
         SUCCEEDED(gpu.device->CreateBlendState(&blend, gpu.blend_state.put())) &&
         SUCCEEDED(gpu.device->CreateBuffer(&cb, nullptr, gpu.constant_buffer.put()));
}

}  // namespace

D3D11_TEXTURE2D_DESC texture_2d_desc(UINT width, UINT height, DXGI_FORMAT format, UINT bind_flags) {
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = bind_flags;
  return desc;
}

bool hatch_gpu_t::init() {
  const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
  if (FAILED(::D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, &level,
                                 1, D3D11_SDK_VERSION, device.put(), nullptr, context.put())))
    return false;
  com_ptr_t<IDXGIAdapter> adapter;
  if (FAILED(device.query(dxgi_device)) || FAILED(dxgi_device->SetMaximumFrameLatency(1)) ||
      FAILED(dxgi_device->GetAdapter(adapter.put())) ||
      FAILED(adapter->GetParent(__uuidof(IDXGIFactory2), factory.put_void())))
    return false;
  return make_hatch(*this) && make_shaders(*this) && make_states(*this);
}

void hatch_gpu_t::make_quad(float w, float h, vertex_t out[vertex_count]) {
  out[0] = {{-1, 1, 0}, {0, 0, 0}, {0, 0, 0}};
  out[1] = {{1, 1, 0}, {1, 0, 0}, {w, 0, 0}};
  out[2] = {{-1, -1, 0}, {0, 1, 0}, {0, h, 0}};
  out[3] = {{1, -1, 0}, {1, 1, 0}, {w, h, 0}};
}

void hatch_gpu_t::draw(ID3D11Texture2D* frame, ID3D11RenderTargetView* target, int phase_x, int phase_y) {
  D3D11_TEXTURE2D_DESC desc = {};
  frame->GetDesc(&desc);
  vertex_t quad[vertex_count];
  make_quad(static_cast<float>(desc.Width), static_cast<float>(desc.Height), quad);
  context->UpdateSubresource(vertex_buffer.get(), 0, nullptr, quad, 0, 0);
  const float phase[4] = {static_cast<float>(phase_x), static_cast<float>(phase_y), 0, 0};
  context->UpdateSubresource(constant_buffer.get(), 0, nullptr, phase, 0, 0);
  ID3D11Buffer* constants = constant_buffer.get();
  context->PSSetConstantBuffers(0, 1, &constants);

  D3D11_SHADER_RESOURCE_VIEW_DESC view_desc = {};
  view_desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  view_desc.ViewDimension = D3D11_SRV_DIMENSION_TEXTURE2D;
  view_desc.Texture2D.MipLevels = static_cast<UINT>(-1);
  com_ptr_t<ID3D11ShaderResourceView> frame_view;
  if (FAILED(device->CreateShaderResourceView(frame, &view_desc, frame_view.put()))) return;

  context->IASetInputLayout(input_layout.get());
  context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  context->VSSetShader(vertex_shader.get(), nullptr, 0);
  context->HSSetShader(nullptr, nullptr, 0);
  context->DSSetShader(nullptr, nullptr, 0);
  context->GSSetShader(nullptr, nullptr, 0);
  context->PSSetShader(pixel_shader.get(), nullptr, 0);
  ID3D11SamplerState* samplers = sampler.get();
  context->PSSetSamplers(0, 1, &samplers);
  const float blend_factor[4] = {0, 0, 0, 0};
  context->OMSetBlendState(blend_state.get(), blend_factor, 0xFFFFFFFF);
  context->OMSetRenderTargets(1, &target, nullptr);
  D3D11_VIEWPORT viewport = {static_cast<float>(phase_x), static_cast<float>(phase_y),
                             static_cast<float>(desc.Width), static_cast<float>(desc.Height), 0, 1};
  context->RSSetViewports(1, &viewport);
  context->CSSetShader(nullptr, nullptr, 0);
  const UINT stride = sizeof(vertex_t), offset = 0;
  ID3D11Buffer* vertices = vertex_buffer.get();
  context->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
  ID3D11ShaderResourceView* views[2] = {frame_view.get(), hatch_view.get()};
  context->PSSetShaderResources(0, 2, views);
  const float black[4] = {0, 0, 0, 1};
  context->ClearRenderTargetView(target, black);
  context->Draw(vertex_count, 0);
  // The frame must not stay bound: its buffer goes back to the capture.
  ID3D11ShaderResourceView* none[1] = {nullptr};
  context->PSSetShaderResources(0, 1, none);
}

}  // namespace g_t
