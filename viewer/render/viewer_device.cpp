// The image viewer's view and a lost graphics device: what it lets go of, and what it makes again once
// the device is built again. UI thread.
#include <windows.h>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "ui/device/present.h"
#include "viewer/render/viewer_dx11_res.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

void viewer_view_t::take_shared_objects() {
  const dx11_res_t& res = dx11_res_t::inst();
  vertex_shader = res.vertex_shader;
  input_layout = res.input_layout;
  pixel_shader = res.pixel_shader;
  lanczos_ps = res.lanczos_ps;
  min_ps = res.min_ps;
  mag_ps = res.mag_ps;
  nor_ps = res.nor_ps;
  sampler = res.sampler;
  sampler0 = res.sampler0;
  sampler1 = res.sampler1;
  sampler2 = res.sampler2;
  sampler3 = res.sampler3;
  blend_state = res.blend_state;
  vertex_buffer = res.vertex_buffer;
  const_buffer = res.const_buffer;
}

void viewer_view_t::make_swap_chain() {
  TRACE_ENTER();
  TRACE( SUCCEEDED ( create_view_swap_chain( handle.get(), client_width, client_height, swap_chain.put() ) ) );
  make_targets();
}

void viewer_view_t::device_lost() {
  lock_t l(lock);
  release_targets();
  swap_chain.reset();
  // The pictures' pixels stay: their textures are made again when they are drawn next.
  for (item_t* item : items) {
    if (item->texture) {
      item->texture->Release();
      item->texture = nullptr;
    }
  }
}

void viewer_view_t::device_restored() {
  lock_t l(lock);
  take_shared_objects();
  if (!handle) return;  // not made yet
  make_swap_chain();
  if (is_spread_waiting()) draw_idle_picture();
}

}  // namespace g_t
