// The file-list view: its share of the process's Direct3D objects. UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include "core/base/com_ptr.h"

namespace g_t {

class filelist_view_t {
 public:
  // The Direct3D objects every file-list view of the process draws its textured quads with: built by the
  // first view and kept to the end of the process. UI thread (the device is single-threaded).
  struct dx11_res_t {
    static constexpr UINT vertex_bytes = 24;  // x, y, z; u, v, texture slot
    static constexpr UINT vertices_per_quad = 6;
    static constexpr UINT quads_per_batch = 16;

    static const dx11_res_t& inst();
    dx11_res_t();  // each step fatal when it fails

    com_ptr_t<ID3D11VertexShader> vertex_shader;
    com_ptr_t<ID3D11InputLayout> input_layout;
    com_ptr_t<ID3D11PixelShader> pixel_shader;
    com_ptr_t<ID3D11SamplerState> sampler;
    com_ptr_t<ID3D11BlendState> blend_state;
    com_ptr_t<ID3D11Buffer> vertex_buffer[1];  // one batch of quads, rewritten per batch
  };
  class quad_batch_t;

  filelist_view_t();

  dx11_res_t dx11_res;  // counted references to the shared objects
};

}  // namespace g_t
