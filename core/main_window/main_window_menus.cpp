// The main window's share of the panes' menus. The rows, check marks and shortcut texts of its own
// commands come with the command table; until then the menus stay empty and the panes refresh. UI thread.
#include "core/main_window/main_window.h"
#include "panes/filelist/filelist_window.h"
#include "player/player_window.h"
#include "ui/widgets/menubar.h"

namespace g_t {

void main_window_t::add_main_item(popupmenu_t*) {}

void main_window_t::add_mode_item(popupmenu_t*) {}

void main_window_t::update_ui() {
  filelist_window->update_ui();
  player_window->update_ui();
  viewer_window->update_ui();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void main_window_t::update_shortcut() {
  filelist_window->menubar->update_shortcut();
  viewer_window->update_shortcut();
  player_window->update_shortcut();
}

}  // namespace g_t
