// The batch of textured quads a painting pass collects: up to 16 quads drawn with one draw call, each
// with its own texture. Lives on the painting routine's stack; UI thread.
#pragma once
#include <windows.h>
#include <d3d11.h>

#include <cstdint>

#include "panes/filelist/view/filelist_view.h"

namespace g_t {

class filelist_view_t::quad_batch_t {
 public:
  static constexpr int floats_per_quad = 36;  // 6 vertices of x, y, z, u, v, texture slot

  explicit quad_batch_t(filelist_view_t* view) : view(view) {}
  ~quad_batch_t() { flush(); }
  quad_batch_t(const quad_batch_t&) = delete;
  quad_batch_t& operator=(const quad_batch_t&) = delete;

  // The 36 floats of a quad over the client rectangle r of a target_width x target_height target, for
  // the texture added next (its slot is the current count). Bottom-up pixels (pictures, icons) put the
  // texture's last row at the top edge; top_down (text) its first row.
  void make_quad(float* quad, const RECT& r, int target_width, int target_height, bool top_down) const;
  // Takes one quad and its texture (not referenced: the caller keeps it alive until the flush); the
  // 16th quad draws the batch.
  void add(const float* quad, ID3D11ShaderResourceView* srv);
  // Draws what was collected with one draw call and empties the batch. The rest of the pipeline is
  // the painting routine's to set before the first quad.
  void flush();

  float vertices[dx11_res_t::quads_per_batch * floats_per_quad] = {};
  ID3D11ShaderResourceView* views[dx11_res_t::quads_per_batch] = {};
  uint32_t count = 0;
  filelist_view_t* view;  // whose vertex buffer is used
};

}  // namespace g_t
