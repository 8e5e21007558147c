// The player pane: its parts, their layout and its window messages. UI thread.
#include "player/pane/player_window.h"

#include "core/base/trace.h"
#include "core/settings/config_params.h"
#include "player/process/process.h"

namespace g_t {

// Builds the player pane and keeps its parts together: the view on top, the tool strip below, and
// the menus and status bar beside them. Menus and status bar are created before the view and the
// strip, and the first update_ui runs once all of them exist. Size messages lead to layout, which
// gives the strip the height it asks for and the view the rest. Commands, including those the
// strip forwards, go to run_command.
player_window_t::player_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"player_window_t", mw->get_handle());
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  create_menus();
  statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
  statusbar->panes = {{L"", 100, 0}, {L"", 100, 2}, {L"", 100, 1}};
  view = std::make_unique<player_view_t>(this);
  tool = std::make_unique<player_tool_window_t>(this);
  for (HWND part : {view->hwnd(), tool->hwnd()}) ::ShowWindow(part, SW_SHOW);
  update_ds_filter_menu();
  update_ui();
}

// The view and the strip hold pointers back to this pane, so they are released before destroy() is
// called.
player_window_t::~player_window_t() {
  view.reset();
  tool.reset();
  menubar.reset();
  statusbar.reset();
  popup.reset();
  destroy();
}

void player_window_t::reinit() {
  // The name is copied out under the configuration's lock and stored under the view's afterwards,
  // so this method never holds both at once.
  std::wstring name = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.player_ds_filter; });
  {
    lock_t l(view->lock);
    view->ds_filter_name = name;
  }
  tool->update_ui();
  update_ds_filter_menu();
  update_ui();
}

void player_window_t::reset() {
  view->reset();
  tool->reset();
  statusbar->reset();
  menubar->reset();
  popup->reset();
}

void player_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  time_width = scale(130);
  device_width = scale(24);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  popup->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  tool->change_dpi(new_dpi);
  // Runs after the strip has its new DPI, because layout asks it for its height.
  layout();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

bool player_window_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

void player_window_t::layout() {
  // While the full-screen strips hold the parts, the frame places them.
  if (::GetParent(view->hwnd()) != handle.get()) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // A pane 600 high with a strip of 48 leaves 552 for the view; a pane lower than the strip gives
  // the view 0, not a negative height.
  const int w = client.right, h = client.bottom, tool_h = tool->calc_height(w), view_h = h > tool_h ? h - tool_h : 0;
  ::SetWindowPos(view->hwnd(), nullptr, 0, 0, w, view_h, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(tool->hwnd(), nullptr, 0, view_h, w, tool_h, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT player_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout();
      update_statusbar();
      return 0;
    case WM_PAINT:
      paint_black();
      return 0;
    case WM_SYSCOMMAND:
      if (wparam == SC_SCREENSAVE) return 0;
      break;
    case WM_COMMAND:
      // Returning 1 reports the command as handled; a number the pane does not own falls through
      // to the default handling.
      if (run_command(LOWORD(wparam))) return 1;
      break;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
