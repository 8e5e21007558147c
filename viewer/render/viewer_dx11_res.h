// The Direct3D objects every image-viewer view of the process shares: the quad's vertex shader and
// layout, the five pixel shaders of the resampling and final passes, their samplers, the blend state and
// the two small buffers. Built on first use; UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include "core/base/com_ptr.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

struct viewer_view_t::dx11_res_t {
  static constexpr int vertex_bytes = 20;  // POSITION float3, TEXCOORD float2
  static constexpr int vertex_count = 4;   // one quad as a triangle strip

  // The process's one set; its first use builds it, each step fatal on failure, and so does the first use
  // after the device was built again.
  static const dx11_res_t& inst();

  // The quad's corners in strip order: top left, top right, bottom left, bottom right, with the texture
  // coordinates u0..u1 across and v_top at the top, v_bottom at the bottom.
  static void fill_quad(float out[vertex_count * 5], float u0, float u1, float v_top, float v_bottom);
  // The same for a quad from (x_left, y_top) to (x_right, y_bottom) in clip space, at depth z.
  static void fill_quad_at(float out[vertex_count * 5], float x_left, float y_top, float x_right, float y_bottom,
                           float z, float u0, float u1, float v_top, float v_bottom);

  com_ptr_t<ID3D11VertexShader> vertex_shader;
  com_ptr_t<ID3D11InputLayout> input_layout;
  com_ptr_t<ID3D11PixelShader> pixel_shader;  // final pass: sharpening, red and blue swapped
  com_ptr_t<ID3D11PixelShader> lanczos_ps;    // coverage-weighted reduction
  com_ptr_t<ID3D11PixelShader> min_ps;        // windowed-sinc reduction
  com_ptr_t<ID3D11PixelShader> mag_ps;        // Spline36 enlargement
  com_ptr_t<ID3D11PixelShader> nor_ps;        // one-to-one copy
  com_ptr_t<ID3D11SamplerState> sampler;      // linear
  com_ptr_t<ID3D11SamplerState> sampler0;     // point, mip level 0 only
  com_ptr_t<ID3D11SamplerState> sampler1;     // point, level 1
  com_ptr_t<ID3D11SamplerState> sampler2;     // point, level 2
  com_ptr_t<ID3D11SamplerState> sampler3;     // point, level 3
  com_ptr_t<ID3D11BlendState> blend_state;
  com_ptr_t<ID3D11Buffer> vertex_buffer;  // 80 bytes
  com_ptr_t<ID3D11Buffer> const_buffer;   // one float4

 private:
  dx11_res_t();
};

}  // namespace g_t
