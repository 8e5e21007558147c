// The folder tree pane: its view and layout. UI thread.
#include "navigation/tree_window.h"

#include "core/base/trace.h"

namespace g_t {

tree_window_t::tree_window_t(pane_host_t* mw, filelist_window_t* filelist, viewer_window_t* viewer)
    : mw(mw), filelist(filelist), viewer(viewer) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"tree_window_t", mw->get_handle());
  view = std::make_unique<filled_window_t>(L"tree_view_t", handle.get(), wid, color_t::back);
  ::ShowWindow(view->hwnd(), SW_SHOW);
}

tree_window_t::~tree_window_t() {
  view.reset();
  destroy();
}

void tree_window_t::reset() {}

void tree_window_t::reinit() {}

void tree_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  view->change_dpi(new_dpi);
}

bool tree_window_t::exec_command(int) { return false; }

bool tree_window_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

LRESULT tree_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    ::SetWindowPos(view->hwnd(), nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
