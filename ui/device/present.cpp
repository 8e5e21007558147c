#include "ui/device/present.h"

#include "core/base/com_ptr.h"
#include "ui/device/dx11.h"

namespace g_t {

bool running_under_wine() {
  static const bool wine = [] {
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

namespace {

void copy_back_buffer_to_window(IDXGISwapChain* swap_chain, HWND window) {
  com_ptr_t<IDXGISurface1> surface;
  if (FAILED(swap_chain->GetBuffer(0, __uuidof(IDXGISurface1), surface.put_void()))) return;
  DXGI_SURFACE_DESC desc = {};
  surface->GetDesc(&desc);
  HDC source = nullptr;
  // Fails when the buffer is not GDI-compatible or still bound to Direct2D: the frame is then not shown.
  if (FAILED(surface->GetDC(FALSE, &source))) return;
  if (HDC target = ::GetDC(window)) {
    ::BitBlt(target, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), source, 0, 0, SRCCOPY);
    ::ReleaseDC(window, target);
  }
  surface->ReleaseDC(nullptr);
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
  scd.OutputWindow = running_under_wine() ? stand_in_window() : window;
  scd.Windowed = TRUE;
  scd.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  scd.Flags = DXGI_SWAP_CHAIN_FLAG_GDI_COMPATIBLE;
  return dx->factory->CreateSwapChain(dx->dev.get(), &scd, out);
}

void present_view(IDXGISwapChain* swap_chain, HWND window) {
  if (running_under_wine())
    copy_back_buffer_to_window(swap_chain, window);
  else
    swap_chain->Present(0, 0);
}

}  // namespace g_t
