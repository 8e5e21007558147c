// The quad batch of a painting pass. UI thread.
#include "panes/filelist/paint/quad_batch.h"

#include <cstring>

#include "ui/device/dx11.h"

namespace g_t {

void filelist_view_t::quad_batch_t::make_quad(float* quad, const RECT& r, int target_width, int target_height,
                                              bool top_down) const {
  // Pixels become clip space from -1 to 1: on a target 800 wide, 200 gives -0.5 and 600 gives 0.5.
  // The vertical axis is flipped, so pixel row 0 lands at 1.
  const float x0 = 2.0f * r.left / target_width - 1.0f, x1 = 2.0f * r.right / target_width - 1.0f;
  const float y0 = 1.0f - 2.0f * r.top / target_height, y1 = 1.0f - 2.0f * r.bottom / target_height;
  const float v_top = top_down ? 0.0f : 1.0f, v_bottom = 1.0f - v_top;
  // The slot is fixed here but taken in add, so each quad has to be added before the next is made.
  const float slot = static_cast<float>(count);
  const float corners[6][6] = {
      {x0, y0, 0.0f, 0.0f, v_top, slot},    {x1, y0, 0.0f, 1.0f, v_top, slot},
      {x0, y1, 0.0f, 0.0f, v_bottom, slot}, {x1, y0, 0.0f, 1.0f, v_top, slot},
      {x1, y1, 0.0f, 1.0f, v_bottom, slot}, {x0, y1, 0.0f, 0.0f, v_bottom, slot},
  };
  std::memcpy(quad, corners, sizeof corners);
}

void filelist_view_t::quad_batch_t::add(const float* quad, ID3D11ShaderResourceView* srv) {
  std::memcpy(vertices + count * floats_per_quad, quad, floats_per_quad * sizeof(float));
  views[count] = srv;
  // Drawing at the last free slot keeps count below the array size whenever add is entered.
  if (++count == dx11_res_t::quads_per_batch) flush();
}

void filelist_view_t::quad_batch_t::flush() {
  if (count == 0) return;
  ID3D11DeviceContext* dc = dx11_t::inst()->dc.get();
  ID3D11Buffer* buffer = view->dx11_res.vertex_buffer[0].get();
  // Without a box the whole buffer is uploaded, including stale quads past count, which the vertex
  // count given to Draw leaves out.
  dc->UpdateSubresource(buffer, 0, nullptr, vertices, 0, 0);
  const UINT stride = dx11_res_t::vertex_bytes, offset = 0;
  dc->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
  dc->PSSetShaderResources(0, count, views);
  dc->Draw(count * dx11_res_t::vertices_per_quad, 0);
  count = 0;
}

}  // namespace g_t
