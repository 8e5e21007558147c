// The playlist pane: its view and layout. UI thread.
#include "panes/playlist/playlist_window.h"

#include "core/base/trace.h"

namespace g_t {

playlist_view_t::playlist_view_t(HWND parent, int window_index)
    : filled_window_t(L"playlist_view_t", parent, window_index, color_t::back) {}

void playlist_view_t::reset() {}

bool playlist_view_t::exec_command(int) { return false; }

playlist_window_t::playlist_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"playlist_window_t", mw->get_handle());
  view = std::make_unique<playlist_view_t>(handle.get(), wid);
  ::ShowWindow(view->hwnd(), SW_SHOW);
}

playlist_window_t::~playlist_window_t() {
  view.reset();
  destroy();
}

void playlist_window_t::reinit() {}

void playlist_window_t::reset() { view->reset(); }

void playlist_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

bool playlist_window_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

LRESULT playlist_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    ::SetWindowPos(view->hwnd(), nullptr, 0, 0, LOWORD(lparam), HIWORD(lparam), SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
