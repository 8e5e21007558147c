// The image viewer's view: a new size: the swap chain's buffers and the targets over them are made
// again (once, at the end of a drag of the main window's frame), and a view without a ready spread
// shows the idle picture. UI thread.
#include <windows.h>

#include <algorithm>

#include "core/base/trace.h"
#include "ui/device/device_loss.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/wait_window.h"

namespace g_t {

void viewer_view_t::on_size() {
  TRACE_ENTER();
  RECT client = {};
  ::GetClientRect(handle.get(), &client);
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  if (!vw->mw->is_in_size_move()) {
    client_width = w;
    client_height = h;
    resize_targets();
    if (is_spread_waiting()) draw_idle_picture();
  }
  wait_window->follow_view();
  update_status_bar();
}

void viewer_view_t::release_targets() {
  // The page copies were resampled for the old size; the overlay bitmaps belong to the old target.
  spread_srv[0].reset();
  spread_srv[1].reset();
  for (auto* marks : {arrow_marks, bookmark_marks, turn_marks}) {
    marks[1].reset();
    marks[0].reset();
  }
  dx11_t* dx = dx11_t::inst();
  dx->dc->OMSetRenderTargets(0, nullptr, nullptr);
  dx->d2d_dc->SetTarget(nullptr);
  d2d_bitmap.reset();
  d2d_render_target.reset();
  rtv.reset();
}

void viewer_view_t::resize_targets() {
  TRACE_ENTER();
  // ResizeBuffers fails while any view of the back buffer is alive or bound.
  release_targets();
  // The size is given, not taken from the window: a view laid out with no height would ask for 0 x 0.
  const HRESULT hr = resize_view_buffers(swap_chain.get(), client_width, client_height);
  if (is_device_lost(hr)) return;
  if (FAILED(hr)) {
    swap_chain.reset();
    make_swap_chain();
    return;
  }
  make_targets();
}

}  // namespace g_t
