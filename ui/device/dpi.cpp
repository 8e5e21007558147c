// Per-monitor DPI lookup with the functions found at run time. UI thread.
#include "ui/device/dpi.h"

#include "ui/device/dx11.h"

namespace g_t {

// Finds the DPI of a window's monitor and turns on frame scaling through system functions looked
// up at run time, so the program still starts where a module or function is absent. The
// constructor fills the two function pointers or leaves them null, and each use tests its pointer
// first. The modules stay loaded as long as their instance lives, because the pointers lead into
// them.
dpi_t* dpi_t::inst() {
  static dpi_t dpi;
  return &dpi;
}

dpi_t::dpi_t(const wchar_t* shcore, const wchar_t* user32) {
  shcore_ = ::LoadLibraryW(shcore);
  if (shcore_)
    get_dpi_for_monitor_ = reinterpret_cast<get_dpi_for_monitor_fn>(
        reinterpret_cast<void*>(::GetProcAddress(shcore_, "GetDpiForMonitor")));
  user32_ = ::LoadLibraryW(user32);
  if (user32_)
    enable_non_client_dpi_scaling_ =
        reinterpret_cast<enable_nc_scaling_fn>(
        reinterpret_cast<void*>(::GetProcAddress(user32_, "EnableNonClientDpiScaling")));
}

dpi_t::~dpi_t() {
  if (shcore_) ::FreeLibrary(shcore_);
  if (user32_) ::FreeLibrary(user32_);
}

int dpi_t::get_dpi(HWND window) const {
  if (get_dpi_for_monitor_) {
    constexpr int mdt_effective_dpi = 0;
    UINT x = 0, y = 0;
    HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(get_dpi_for_monitor_(monitor, mdt_effective_dpi, &x, &y)) && y > 0) return static_cast<int>(y);
  }
  // Reached without the function or when its call fails. Asking for the shared device here builds
  // it if nothing has used it yet.
  FLOAT x = 96.0f, y = 96.0f;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  dx11_t::inst()->d2d_factory->GetDesktopDpi(&x, &y);
#pragma GCC diagnostic pop
  return static_cast<int>(y);
}

LRESULT CALLBACK dpi_t::top_level_def_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    dpi_t* dpi = inst();
    if (dpi->enable_non_client_dpi_scaling_) dpi->enable_non_client_dpi_scaling_(window);
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace g_t
