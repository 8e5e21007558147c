// The device calls of a lost device, in place of the program's. UI thread of the test.
#include "tests/support/lost_device.h"

#include <dxgi.h>

#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"
#include "ui/device/present.h"

namespace g_t::test {

namespace {

lost_device_t* playing = nullptr;
com_ptr_t<ID3D11Device>* lost_device = nullptr;
std::vector<com_ptr_t<ID2D1RenderTarget>>* lost_targets = nullptr;

bool is_lost(IDXGISwapChain* swap_chain) {
  com_ptr_t<ID3D11Device> device;
  return lost_device && *lost_device && SUCCEEDED(swap_chain->GetDevice(__uuidof(ID3D11Device), device.put_void())) &&
         device.get() == lost_device->get();
}

bool is_lost(ID2D1RenderTarget* rt) {
  if (!lost_targets) return false;
  for (const com_ptr_t<ID2D1RenderTarget>& t : *lost_targets)
    if (t.get() == rt) return true;
  return false;
}

HRESULT lost_present(IDXGISwapChain* swap_chain, HWND window) {
  if (!is_lost(swap_chain)) return real_device_calls.present(swap_chain, window);
  ++playing->failed_presents;
  RECT client;
  ::GetClientRect(window, &client);
  HDC dc = ::GetDC(window);
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::ReleaseDC(window, dc);
  return DXGI_ERROR_DEVICE_REMOVED;
}

HRESULT lost_end_draw(ID2D1RenderTarget* rt) {
  if (!is_lost(rt)) return real_device_calls.end_draw(rt);
  ++playing->failed_draws;
  rt->Clear(D2D1::ColorF(0, 0, 0, 1));
  real_device_calls.end_draw(rt);
  return D2DERR_RECREATE_TARGET;
}

HRESULT lost_resize_buffers(IDXGISwapChain* swap_chain, UINT width, UINT height) {
  if (!is_lost(swap_chain)) return real_device_calls.resize_buffers(swap_chain, width, height);
  ++playing->failed_resizes;
  return DXGI_ERROR_DEVICE_REMOVED;
}

}  // namespace

lost_device_t::lost_device_t() {
  playing = this;
  device_calls = {lost_present, lost_end_draw, lost_resize_buffers};
}

lost_device_t::~lost_device_t() {
  device_calls = real_device_calls;
  lost_device = nullptr;
  lost_targets = nullptr;
  playing = nullptr;
}

void lost_device_t::lose(std::vector<ID2D1RenderTarget*> view_targets) {
  dx11_t* dx = dx11_t::inst();
  device_ = dx->dev;
  targets_ = {com_ptr_t<ID2D1RenderTarget>(dx->d2d_render_target.get())};
  for (ID2D1RenderTarget* t : view_targets) targets_.push_back(t);
  lost_device = &device_;
  lost_targets = &targets_;
}

bool lost_device_t::wait_until_restored(const std::function<bool()>& shown, DWORD ms) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    pump_messages(20);
    if (shown()) return true;
    if (::GetTickCount() - start > ms) return false;
  }
}

}  // namespace g_t::test
