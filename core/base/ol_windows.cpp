// The list of the program's own top-level windows. UI thread only.
#include "core/base/ol_windows.h"

#include <algorithm>

namespace g_t {

ol_windows_t* ol_windows_t::inst() {
  static ol_windows_t list;
  return &list;
}

void ol_windows_t::attach(HWND window) { windows_.push_back(window); }

void ol_windows_t::detach(HWND window) {
  auto it = std::find(windows_.begin(), windows_.end(), window);
  if (it != windows_.end()) windows_.erase(it);
}

HWND ol_windows_t::get_prev_window(HWND window) const {
  HWND top = window;
  for (HWND parent; (parent = ::GetParent(top)) && (::GetWindowLongW(top, GWL_STYLE) & WS_CHILD);) top = parent;
  for (HWND w = ::GetWindow(top, GW_HWNDPREV); w; w = ::GetWindow(w, GW_HWNDPREV))
    if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) return w;
  return nullptr;
}

}  // namespace g_t
