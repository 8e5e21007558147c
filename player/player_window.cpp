// The player pane: its parts, what it keeps to play and its layout. UI thread.
#include "player/player_window.h"

#include <algorithm>

#include "core/async/a_sync.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "player/process.h"
#include "ui/widgets/pane_menus.h"

namespace g_t {

// Builds the player pane from a menu bar, a status bar, a view and a tool strip, and passes
// commands on to them. Playback goes through the view, except that play_async speaks straight to
// the view's process when there is one. Size and DPI changes end in layout, which stacks the view
// above the strip.
player_tool_window_t::player_tool_window_t(HWND parent, int window_index)
    : filled_window_t(L"player_tool_window_t", parent, window_index, color_t::face) {}

int player_tool_window_t::calc_height(int) const { return scale(32); }

player_window_t::player_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  // The tool strip below takes handle and wid as arguments, so the window must exist and its index
  // be read first.
  create_child(L"player_window_t", mw->get_handle());
  menubar = make_pane_menubar(mw);
  statusbar = std::make_unique<statusbar_t>(mw->get_handle(), mw);
  view = std::make_unique<player_view_t>(this);
  tool = std::make_unique<player_tool_window_t>(handle.get(), wid);
  for (HWND part : {view->hwnd(), tool->hwnd()}) ::ShowWindow(part, SW_SHOW);
}

// Frees the parts in the reverse of their creation, before destroy, because Windows destroys child
// windows together with their parent.
player_window_t::~player_window_t() {
  tool.reset();
  view.reset();
  statusbar.reset();
  menubar.reset();
  destroy();
}

void player_window_t::reinit() {}

void player_window_t::reset() {
  view->reset();
  tool->reset();
  statusbar->reset();
  menubar->reset();
}

void player_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  menubar->change_dpi(new_dpi);
  statusbar->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  tool->change_dpi(new_dpi);
  // Comes last because the strip's height is scaled, so the strip must already have the new DPI.
  layout();
}

void player_window_t::update_ui() { ::InvalidateRect(handle.get(), nullptr, FALSE); }

void player_window_t::play_async() {
  player_view_t::process_t* p = view->process;
  if (!p) {
    view->play_async(view->path, 0, true, false, false, -1);
    return;
  }
  // This reference keeps p alive through the waited command, even if the view lets go of its
  // process meanwhile. State 2 is running; paused and stopped both lead to play.
  p->add_ref();
  process_ref_t hold(p);
  if (p->state == 2)
    p->pause_async();
  else
    p->play_async();
}

void player_window_t::stop(bool ended, bool cancel_others) {
  view->stop(ended, cancel_others);
  update_ui();
}

void player_window_t::next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only) {
  view->next_async(ignore_play_mode, keep_preloads, preload_only);
}

void player_window_t::update_shortcut() { menubar->update_shortcut(); }

void player_window_t::update_config_params() {}

bool player_window_t::is_accept_click_shortcut(HWND, UINT, WPARAM, LPARAM) { return true; }

void player_window_t::up_volume() { volume = std::min(volume + 10, 100); }

void player_window_t::down_volume() { volume = std::max(volume - 10, 0); }

void player_window_t::mute() { muted = !muted; }

void player_window_t::layout() {
  // While the full-screen strips hold the parts, the frame places them.
  if (::GetParent(view->hwnd()) != handle.get()) return;
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // With a strip 32 high, a client height of 600 leaves the view 568; at 20 the view gets 0
  // instead of a negative height.
  int w = client.right, h = client.bottom, tool_h = tool->calc_height(w), view_h = h > tool_h ? h - tool_h : 0;
  ::SetWindowPos(view->hwnd(), nullptr, 0, 0, w, view_h, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(tool->hwnd(), nullptr, 0, view_h, w, tool_h, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT player_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    layout();
    return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
