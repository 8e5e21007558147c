// Per-monitor DPI of a window and the frame scaling of top-level windows. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

class dpi_t {
 public:
  static dpi_t* inst();
  // Loads the per-monitor functions from the named modules; a missing module or function means the
  // desktop DPI and unscaled frames (tests name a module that does not exist).
  explicit dpi_t(const wchar_t* shcore = L"Shcore.dll", const wchar_t* user32 = L"User32.dll");
  ~dpi_t();
  dpi_t(const dpi_t&) = delete;
  dpi_t& operator=(const dpi_t&) = delete;

  // The DPI of the monitor that shows `window`; the desktop DPI without per-monitor support or when the
  // monitor's DPI cannot be read.
  int get_dpi(HWND window) const;
  bool has_per_monitor_dpi() const { return get_dpi_for_monitor_ != nullptr; }

  // Window procedure for top-level frames: turns on the system's per-monitor scaling of caption and
  // frame on WM_NCCREATE.
  static LRESULT CALLBACK top_level_def_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  using get_dpi_for_monitor_fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  using enable_nc_scaling_fn = BOOL(WINAPI*)(HWND);
  HMODULE shcore_ = nullptr;
  HMODULE user32_ = nullptr;
  get_dpi_for_monitor_fn get_dpi_for_monitor_ = nullptr;
  enable_nc_scaling_fn enable_non_client_dpi_scaling_ = nullptr;
};

}  // namespace g_t
