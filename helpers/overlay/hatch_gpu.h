// The overlay's Direct3D 11 pieces (device, shaders, buffers, sampler, blend state, hatch texture) and the
// drawing of one captured frame through the hatch. Built on the UI thread; drawing runs on capture
// threads, one at a time under the overlay's lock, which also covers every other use of the context.
#pragma once
#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include "core/base/com_ptr.h"

namespace g_t {

// A 2-D texture of one mip level, one layer and one sample, with default usage.
D3D11_TEXTURE2D_DESC texture_2d_desc(UINT width, UINT height, DXGI_FORMAT format, UINT bind_flags);

struct hatch_gpu_t {
  // One vertex: POSITION, TEXCOORD0 (the captured image), TEXCOORD1 (its pixel counter).
  struct vertex_t {
    float position[3];
    float image[3];
    float pixel[3];
  };
  static constexpr UINT vertex_count = 4;

  com_ptr_t<ID3D11Device> device;
  com_ptr_t<ID3D11DeviceContext> context;
  com_ptr_t<IDXGIFactory2> factory;
  com_ptr_t<IDXGIDevice1> dxgi_device;
  com_ptr_t<ID3D11VertexShader> vertex_shader;
  com_ptr_t<ID3D11InputLayout> input_layout;
  com_ptr_t<ID3D11PixelShader> pixel_shader;
  com_ptr_t<ID3D11SamplerState> sampler;
  com_ptr_t<ID3D11BlendState> blend_state;
  com_ptr_t<ID3D11Buffer> vertex_buffer;    // 144 bytes
  com_ptr_t<ID3D11Buffer> constant_buffer;  // 16 bytes: phase x, phase y, 0, 0
  com_ptr_t<ID3D11Texture2D> hatch;         // 4 x 4 from the bitmap resource
  com_ptr_t<ID3D11ShaderResourceView> hatch_view;

  // Device, factory, hatch texture, shaders, buffers and states, from the program's own resources;
  // false when any step failed.
  bool init();

  // Draws `frame` into `target` with the image's top-left corner at (phase x, phase y): the target is
  // cleared to opaque black first, so pixels the image leaves out stay black (the colour key).
  void draw(ID3D11Texture2D* frame, ID3D11RenderTargetView* target, int phase_x, int phase_y);

  // The four vertices of a frame of w x h pixels, as a triangle strip (exposed for tests).
  static void make_quad(float w, float h, vertex_t out[vertex_count]);
};

}  // namespace g_t
