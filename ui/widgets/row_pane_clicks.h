// What the row panes (the folder tree, the playlist) share when the main window asks whether a click
// belongs to its click shortcuts or to the pane. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// Whether the client point `p` of `window` lies outside the client area of `pane`.
inline bool is_outside_pane(HWND window, HWND pane, POINT p) {
  ::MapWindowPoints(window, pane, &p, 1);
  RECT rc;
  ::GetClientRect(pane, &rc);
  return !::PtInRect(&rc, p);
}

// Presses, releases and double clicks of the left and the right button: a row view handles these on its
// rows itself.
inline bool is_row_button_message(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return true;
  }
  return false;
}

}  // namespace g_t
