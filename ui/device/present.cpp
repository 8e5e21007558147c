#include "ui/device/present.h"

#include "core/base/com_ptr.h"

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
  // Fails when the buffer is not GDI-compatible or still bound to Direct2D: the frame is then only
  // presented.
  if (FAILED(surface->GetDC(FALSE, &source))) return;
  if (HDC target = ::GetDC(window)) {
    ::BitBlt(target, 0, 0, static_cast<int>(desc.Width), static_cast<int>(desc.Height), source, 0, 0, SRCCOPY);
    ::ReleaseDC(window, target);
  }
  surface->ReleaseDC(nullptr);
}

}  // namespace

void present_view(IDXGISwapChain* swap_chain, HWND window) {
  if (running_under_wine()) copy_back_buffer_to_window(swap_chain, window);
  swap_chain->Present(0, 0);
}

}  // namespace g_t
