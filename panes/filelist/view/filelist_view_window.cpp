// The file-list view's window procedure: input first, then size, painting, timers, the loaders' and the
// viewer's requests, capture loss and the shell menu's submenus. UI thread.
#include "core/async/posted_timer.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/draw.h"
#include "ui/device/present.h"

namespace g_t {

void filelist_view_t::create(pane_host_t* host, filelist_window_t* owner) {
  TRACE_ENTER();
  mw = host;
  flw = owner;
  wid = window_index_of(host);
  // Double clicks open items and go up a folder: without the class style Windows sends two clicks.
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  create_child(L"filelist_view_t", owner->hwnd(), options);
  make_swap_chain();
  eco_timer = std::make_unique<eco_timer_t>(handle.get(), eco_timer_id, 1000 / 5);
  make_loaders();
  // Drops land on the item under the pointer or, on empty space, in the shown folder.
  drop_target.attach(new drop_target_t(&drop_client, mw, handle.get()));
  mw->register_drag_drop(handle.get(), drop_target.get());
  register_view(this);
  change_dpi(96);
}

void filelist_view_t::paint_all() {
  if (!has_targets()) return;  // a lost device is being replaced: the view repaints after
  RECT client = {0, 0, list_item_width, client_height};
  switch (mode) {
    case icon_mode: on_paint_icon_mode(client); break;
    case list_mode: on_paint_list_mode(client); break;
    case report_mode: on_paint_report_mode(client); break;
  }
  present_view(swap_chain.get(), handle.get());
}

LRESULT filelist_view_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  if (on_input_message(message, wparam, lparam, &result)) return result;
  if (on_posted_timer_message(handle.get(), message, wparam, lparam)) return 0;  // the loaders' timers
  switch (message) {
    case WM_SIZE: {
      {
        lock_t hold(lock);
        list_item_width = LOWORD(lparam);
        client_height = HIWORD(lparam);
        if (swap_chain) resize_targets(list_item_width, client_height);
        update_img_sz();
      }
      update_list_mode_columns();
      update_scroll_range();
      break;
    }
    case WM_PAINT: {
      // Not made yet (the window is still being created), or lost with the device until it is made again.
      if (!has_targets()) break;
      free_retired_icons();
      PAINTSTRUCT ps;
      ::BeginPaint(handle.get(), &ps);
      switch (mode) {
        case icon_mode: on_paint_icon_mode(ps.rcPaint); break;
        case list_mode: on_paint_list_mode(ps.rcPaint); break;
        case report_mode: on_paint_report_mode(ps.rcPaint); break;
      }
      present_view(swap_chain.get(), handle.get());
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
    case WM_SYSCOMMAND:
      if (wparam == SC_KEYMENU) return 0;  // Alt alone must not put the frame into its menu mode
      break;
    case WM_TIMER:
      if (wparam == eco_timer_id) {
        eco_timer->on_timer();
      } else if (wparam == statusbar_timer_id) {
        update_statusbar();
      } else if (wparam == repaint_timer_id) {
        // As for WM_PAINT, nothing holds the section through the frame: the painters take it per
        // item, and presenting may wait for the display.
        free_retired_icons();
        paint_all();
      }
      break;
    case WM_INITMENUPOPUP:
      // The shell fills its submenus only when it sees their pop-up.
      if (context_menu) context_menu->HandleMenuMsg(message, wparam, lparam);
      return 0;
    case WM_CAPTURECHANGED:
      press_state = 3;
      selecting = 0;
      auto_scroll = 0;
      double_clicked = 0;
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      break;
    case sort_again_message:
      sort_items();
      break;
    case select_item_message: {
      lock_t hold(lock);
      if (wparam < items.size()) select_item(static_cast<int>(wparam), false, false, false);
      break;
    }
  }
  return ::DefSubclassProc(handle.get(), message, wparam, lparam);
}

}  // namespace g_t
