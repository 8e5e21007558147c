// The file-list view's swap chain and the Direct3D and Direct2D targets on its single buffer: made with
// the window, made again on every resize and after the device was lost. UI thread.
#include <algorithm>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/device/device_loss.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"
#include "ui/device/step.h"

namespace g_t {

void filelist_view_t::make_swap_chain() {
  TRACE_ENTER();
  RECT client = {};
  ::GetClientRect(handle.get(), &client);
  PROG_TRACE(SUCCEEDED(create_view_swap_chain(handle.get(), std::max<LONG>(1, client.right),
                                              std::max<LONG>(1, client.bottom), swap_chain.put())),
             "dx->factory->CreateSwapChain( dx->dev, &scd, &swap_chain )");
  make_targets();
}

void filelist_view_t::make_targets() {
  TRACE_ENTER();
  dx11_t* dx = dx11_t::inst();
  com_ptr_t<ID3D11Texture2D> back_buffer;
  TRACE_AS(SUCCEEDED(swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), back_buffer.put_void())),
           "SUCCEEDED ( swap_chain->GetBuffer( 0, __uuidof(ID3D11Texture2D), (void **)&back_buffer ) )");
  TRACE_AS(SUCCEEDED(dx->dev->CreateRenderTargetView(back_buffer.get(), nullptr, rtv.put())),
           "SUCCEEDED ( dx->dev->CreateRenderTargetView( back_buffer, nullptr, &rtv ) )");
  com_ptr_t<IDXGISurface> surface;
  TRACE_AS(SUCCEEDED(swap_chain->GetBuffer(0, __uuidof(IDXGISurface), surface.put_void())),
           "SUCCEEDED ( swap_chain->GetBuffer( 0, __uuidof(IDXGISurface), (void **)&surface ) )");
  const D2D1_RENDER_TARGET_PROPERTIES d2d_rt_prop = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
      96, 96, D2D1_RENDER_TARGET_USAGE_NONE, D2D1_FEATURE_LEVEL_DEFAULT);
  TRACE_AS(SUCCEEDED(dx->d2d_factory->CreateDxgiSurfaceRenderTarget(surface.get(), &d2d_rt_prop,
                                                                    d2d_render_target.put())),
           "SUCCEEDED ( dx->d2d_factory->CreateDxgiSurfaceRenderTarget ( surface, &d2d_rt_prop, &d2d_render_target ) )");
}

void filelist_view_t::release_targets() {
  dx11_t* dx = dx11_t::inst();
  ID3D11RenderTargetView* none = nullptr;
  dx->dc->OMSetRenderTargets(1, &none, nullptr);
  rtv.reset();
  dx->d2d_dc->SetTarget(nullptr);
  d2d_render_target.reset();
}

void filelist_view_t::resize_targets(int width, int height) {
  TRACE_ENTER();
  lock_t hold(lock);
  // ResizeBuffers fails while any view of the buffer is alive or bound.
  release_targets();
  // The size is given rather than left to the window: a collapsed pane has a 0 x 0 client, for which
  // the buffers would have no size; one pixel keeps a working chain until the pane opens again.
  const HRESULT hr = resize_view_buffers(swap_chain.get(), std::max(1, width), std::max(1, height));
  if (is_device_lost(hr)) return;
  if (FAILED(hr)) {
    swap_chain.reset();
    make_swap_chain();
    return;
  }
  make_targets();
}

void filelist_view_t::device_lost() {
  lock_t hold(lock);
  release_targets();
  swap_chain.reset();
  for (item_t* item : items) {
    item->release_gpu();
    item->release_icon();
  }
  retired_icons.clear();
}

void filelist_view_t::device_restored() {
  toolkit_window_t::device_restored();
  dx11_res = dx11_res_t::inst();
  if (!handle) return;  // not made yet: its creation makes the swap chain
  make_swap_chain();
  lock_t hold(lock);
  restart_scans(scan_start);
  wake_loaders();
}

}  // namespace g_t
