// The file-list view's window: the path it shows and its painting. UI thread.
#include "core/base/trace.h"
#include "panes/filelist/filelist_view.h"
#include "ui/device/draw.h"

namespace g_t {

void filelist_view_t::create(pane_host_t* host, HWND parent) {
  TRACE_ENTER();
  mw = host;
  wid = window_index_of(host);
  create_child(L"filelist_view_t", parent);
}

void filelist_view_t::set_path_async(path_t shown, bool) {
  path = std::move(shown);
  has_listing = true;
  if (on_path) on_path(path);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_view_t::reset() {
  path = path_t();
  has_listing = false;
  if (on_path) on_path(path);
}

void filelist_view_t::update_config_params() {}

bool filelist_view_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

LRESULT filelist_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PAINT) {
    paint_direct([](ID2D1RenderTarget* target, const RECT& client) { fill_rect(target, &client, false, color_t::black); });
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
