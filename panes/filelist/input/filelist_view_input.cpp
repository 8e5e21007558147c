// The file-list view's input rows of the window procedure: mouse, keys, wheel, the context-menu request,
// gestures and the rename timer and editor notifications. UI thread.
#include <windowsx.h>

#include "core/async/set_focus.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/pane/filelist_tool_window.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/gesture.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/controls/trackbar.h"

namespace g_t {

namespace {
// Client and non-client button messages (not moves, not the wheel): these end an in-place rename.
bool is_button_message(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_XBUTTONDOWN && m <= WM_XBUTTONDBLCLK) ||
         (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK) || (m >= WM_NCXBUTTONDOWN && m <= WM_NCXBUTTONDBLCLK);
}
}  // namespace

bool filelist_view_t::is_rename_ending_message(UINT message) { return is_button_message(message); }

bool filelist_view_t::on_input_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  HWND self = handle.get();
  if (message == WM_MOUSEACTIVATE && on_wm_mouseactivate()) {
    *result = MA_NOACTIVATEANDEAT;
    return true;
  }
  if (message == WM_LBUTTONUP && dragging) {
    on_wm_lbuttonup(message, wparam, lparam);
    *result = default_message(message, wparam, lparam);
    return true;
  }
  if (is_button_message(message) && ::IsWindowVisible(self)) {
    end_edit_name();
    if (::GetFocus() != self) {
      // The first click into an unfocused view never renames.
      edit_index = -1;
      if (!double_clicked) set_focus_t::set_focus(self);
    }
  }
  switch (message) {
    case WM_CONTEXTMENU:
      on_wm_contextmenu();
      *result = 0;
      return true;
    case WM_KEYDOWN:
      on_wm_keydown(message, wparam, lparam);
      break;
    case WM_CHAR:
      on_wm_char(wparam);
      break;
    case WM_COMMAND:
      if ((reinterpret_cast<HWND>(lparam) == name_editor || reinterpret_cast<HWND>(lparam) == name_editor_h_scroll) &&
          HIWORD(wparam) == EN_KILLFOCUS)
        end_edit_name();
      break;
    case WM_TIMER:
      if (wparam != rename_timer_id) return false;
      ::KillTimer(self, rename_timer_id);
      begin_edit_name();
      break;
    case WM_MOUSEMOVE:
      on_wm_mousemove(lparam);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      on_wm_lbuttondown(message, wparam, lparam);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      on_wm_lbuttonup(message, wparam, lparam);
      break;
    case WM_LBUTTONDBLCLK:
      on_wm_lbuttondblclk(lparam);
      break;
    case WM_MOUSEWHEEL:
      on_wm_mousewheel(wparam);
      break;
    case WM_GESTURE:
      // A pan scrolls; a zoom moves the size slider.
      scrollbar_t::on_pan_gesture(message, wparam, lparam, pan_start, pan_start_pos, h_bar(), v_bar(),
                                  mode == report_mode ? 40 : 120);
      if (GESTUREINFO info; read_gesture(lparam, &info)) on_zoom_gesture(info);
      break;
    case WM_CAPTURECHANGED:
      on_wm_capturechanged();
      break;
    case WM_MOUSELEAVE:
      on_wm_mouseleave();
      break;
    default:
      return false;
  }
  *result = default_message(message, wparam, lparam);
  return true;
}

void filelist_view_t::on_wm_contextmenu() {
  // Copies, so that a listing that changes while the menu is open leaves them valid.
  std::vector<path_t> copies;
  for (item_t* it : items)
    if (it->selected) copies.push_back(it->path);
  if (copies.empty()) {
    path_t shown = path;
    path_t* one = &shown;
    show_context_menu(&one, 1, true, true, false, false);
    return;
  }
  std::vector<path_t*> paths;
  for (path_t& p : copies) paths.push_back(&p);
  show_context_menu(paths.data(), static_cast<int>(paths.size()), false, true, false, false);
}

bool filelist_view_t::on_wm_mouseactivate() {
  HWND active = ::GetActiveWindow();
  if (!mw || active == mw->get_handle() || (active && active == mw->get_popup_handle())) return false;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(handle.get(), &p);
  int index = -1;
  const hit_t part = hit_test(p.x, p.y, &index);
  if (part != hit_picture && part != hit_name) return false;
  const int primary = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (::GetAsyncKeyState(primary) >= 0) return false;
  // An item of a background window can be selected and dragged without raising the window.
  on_wm_lbuttondown(WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
  return true;
}

void filelist_view_t::on_zoom_gesture(const GESTUREINFO& info) {
  // The slider's notice sets the size (or the count), as dragging it does.
  if (mode != icon_mode || !flw || !flw->tool_window) return;
  trackbar_t::zoom_gesture(info, zoom_start_distance, zoom_start_pos, flw->tool_window->trackbar.get());
}

}  // namespace g_t
