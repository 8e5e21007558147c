// The file-list view's window: its size, its painting and the viewer's selection request. UI thread.
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "panes/filelist/filelist_view.h"
#include "panes/filelist/filelist_window.h"
#include "ui/device/draw.h"

namespace g_t {

void filelist_view_t::create(pane_host_t* host, filelist_window_t* owner) {
  TRACE_ENTER();
  mw = host;
  flw = owner;
  wid = window_index_of(host);
  create_child(L"filelist_view_t", owner->hwnd());
  eco_timer = std::make_unique<eco_timer_t>(handle.get(), eco_timer_id, 1000 / 5);
  make_loaders();
  register_view(this);
  change_dpi(96);
}

LRESULT filelist_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (on_input_message(message, wparam, lparam, &result)) return result;
  switch (message) {
    case WM_SIZE: {
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      list_item_width = rc.right;
      client_height = rc.bottom;
      update_img_sz();
      update_list_mode_columns();
      update_scroll_range();
      return 0;
    }
    case WM_TIMER:
      if (wparam == eco_timer_id) {
        eco_timer->on_timer();
        return 0;
      }
      if (wparam == statusbar_timer_id) {
        update_statusbar();
        return 0;
      }
      break;
    case sort_again_message:
      sort_items();
      return 0;
    case select_item_message: {
      lock_t hold(lock);
      select_item(static_cast<int>(wparam), false, false, false);
      return 0;
    }
    case WM_PAINT:
      free_retired_icons();
      paint_direct(
          [](ID2D1RenderTarget* target, const RECT& client) { fill_rect(target, &client, false, color_t::black); });
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
