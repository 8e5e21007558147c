// The program's own top-level windows, for placing shadows and fly-outs in the z-order. UI thread only.
#pragma once
#include <windows.h>

#include <vector>

namespace g_t {

class ol_windows_t {
 public:
  static ol_windows_t* inst();
  void attach(HWND window);
  void detach(HWND window);  // removes the first occurrence
  // From the window's top-level ancestor upwards in the z-order: the first listed window, or null.
  HWND get_prev_window(HWND window) const;

 private:
  std::vector<HWND> windows_;
};

}  // namespace g_t
