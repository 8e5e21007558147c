// Making the views' swap chains and showing their frames on the path of the platform. UI thread.
#include "ui/device/present.h"

#include "core/base/com_ptr.h"
#include "ui/device/device_loss.h"
#include "ui/device/dx11.h"

namespace g_t {

bool running_under_wine() {
  static const bool wine = [] {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

present_path_t view_present_path = running_under_wine() ? present_path_t::gdi_copy : present_path_t::swap_chain;

namespace {

HRESULT copy_back_buffer_to_window(IDXGISwapChain* swap_chain, HWND window) {
  com_ptr_t<IDXGISurface1> surface;
  HRESULT hr = swap_chain->GetBuffer(0, __uuidof(IDXGISurface1), surface.put_void());
  if (FAILED(hr)) return hr;
  DXGI_SURFACE_DESC desc = {};
  surface->GetDesc(&desc);
  HDC source = nullptr;
  // Fails when the buffer is not GDI-compatible or still bound to Direct2D: the frame is then not shown.
  hr = surface->GetDC(FALSE, &source);
  if (FAILED(hr)) return hr;
  if (HDC target = ::GetDC(window)) {
    ::BitBlt(target, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), source, 0, 0, SRCCOPY);
    ::ReleaseDC(window, target);
  }
  return surface->ReleaseDC(nullptr);
}

// The hidden window that the swap chains of this thread's views present into under Wine (made on first
// use; it ends with the thread, as the views do).
HWND stand_in_window() {
  thread_local HWND stand_in = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                                 ::GetModuleHandleW(nullptr), nullptr);
  return stand_in;
}

}  // namespace

HRESULT create_view_swap_chain(HWND window, UINT width, UINT height, IDXGISwapChain** out) {
  dx11_t* dx = dx11_t::inst();
  DXGI_SWAP_CHAIN_DESC scd = {};
  scd.BufferDesc.Width = width;
  scd.BufferDesc.Height = height;
  scd.BufferDesc.RefreshRate = {0, 1};
  scd.BufferDesc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  scd.SampleDesc = {1, 0};
  scd.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  scd.BufferCount = 1;
  const bool own = view_present_path == present_path_t::swap_chain;
  scd.OutputWindow = own ? window : stand_in_window();
  scd.Windowed = TRUE;
  scd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  scd.Flags = DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE;
  HRESULT hr = dx->factory->CreateSwapChain(dx->dev.get(), &scd, out);
  if (FAILED(hr) || !own) return hr;
  // DXGI would otherwise watch the view's messages and take Alt+Enter and window changes for itself.
  hr = dx->factory->MakeWindowAssociation(window, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
  if (FAILED(hr)) {
    (*out)->Release();
    *out = nullptr;
  }
  return hr;
}

namespace {

HRESULT show_frame(IDXGISwapChain* swap_chain, HWND window) {
  DXGI_SWAP_CHAIN_DESC desc = {};
  HRESULT hr = swap_chain->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if (desc.OutputWindow == window) return swap_chain->Present(0, 0);
  return copy_back_buffer_to_window(swap_chain, window);
}

HRESULT end_drawing(ID2D1RenderTarget* rt) { return rt->EndDraw(); }

HRESULT resize_buffers(IDXGISwapChain* swap_chain, UINT width, UINT height) {
  return swap_chain->ResizeBuffers(1, width, height, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE);
}

}  // namespace

const device_calls_t real_device_calls = {show_frame, end_drawing, resize_buffers};
device_calls_t device_calls = real_device_calls;

HRESULT present_view(IDXGISwapChain* swap_chain, HWND window) {
  return check_device_result(device_calls.present(swap_chain, window));
}

HRESULT resize_view_buffers(IDXGISwapChain* swap_chain, UINT width, UINT height) {
  return check_device_result(device_calls.resize_buffers(swap_chain, width, height));
}

}  // namespace g_t
