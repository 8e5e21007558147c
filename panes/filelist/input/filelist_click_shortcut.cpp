// Whether a mouse-click key binding of the main window applies to a click on the file list. UI thread.
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

bool filelist_view_t::is_accept_click_shortcut(HWND window, UINT message, WPARAM, LPARAM lparam) {
  if (selecting || dragging) return false;
  POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ::MapWindowPoints(window, handle.get(), &p, 1);
  int index = -1;
  const hit_t part = hit_test(p.x, p.y, &index);
  if (part == hit_outside) return true;
  // The right button on the view belongs to the context menu.
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP || message == WM_RBUTTONDBLCLK) return false;
  if (part == hit_none) return true;
  if (mode == report_mode && part >= hit_folder && part <= hit_created) return true;
  // On an icon or a name the left button selects and opens.
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) return false;
  return true;
}

}  // namespace g_t
