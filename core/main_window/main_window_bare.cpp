// The bare full-screen layouts (3 viewer, 5 player): the view fills the monitor, and the bars come up in
// strips and fly-outs when the pointer nears an edge. UI thread (the main window's message hook).
#include "core/async/set_focus.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "navigation/tree_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/frame/pin_button.h"

namespace g_t {

namespace {

// Decides from the cursor position which strip or side pane comes up over a bare view.
// `bare_layout_hook` compares the cursor with the strip heights and calls `show_top_strip` or
// `show_bottom_strip`, or hands the tree or the playlist to `popup`. The two show functions lay
// out the bars inside a strip window and pass it to the same `popup`, whose `child` tells what is
// up. The height functions serve both as trigger zones and as strip sizes, so they must agree with
// that layout.
void place(HWND window, int x, int y, int w, int h) {
  ::SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

int main_window_t::top_strip_height(int width) const {
  int height = get_menubar()->calc_height();
  if (layout == 3) height += viewer_window->tool->calc_height(width) + viewer_window->address_window->get_height();
  return height;
}

int main_window_t::bottom_strip_height(int width) const {
  int height = get_statusbar_height();
  if (layout == 5) height += player_window->tool->calc_height(width);
  return height;
}

void main_window_t::bare_layout_hook(MSG* msg) {
  const bool alt_released = msg->message == WM_SYSKEYUP && msg->wParam == VK_MENU;
  // While something is up, the cursor opens nothing else; only the release of Alt still acts, and
  // only on the top strip outside a drag.
  if (popup->child) {
    if (popup->child == top_wnd.get() && alt_released && !is_dragging) get_menubar()->do_alt(nullptr);
    return;
  }
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(handle.get(), &cursor);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  if (!::PtInRect(&client, cursor)) {
    ::ShowWindow(top_wnd.get(), SW_HIDE);
    ::ShowWindow(bottom_wnd.get(), SW_HIDE);
    return;
  }
  const int width = client.right, height = client.bottom;
  const bool busy = popup->is_busy();
  // The top zone is tested first, so it wins where the two zones overlap in a very low client.
  if (cursor.y < top_strip_height(width)) {
    if (!busy) show_top_strip();
  } else if (cursor.y >= height - bottom_strip_height(width)) {
    if (!busy) show_bottom_strip();
  } else if (!busy && cursor.y < height / 4) {
    // The stored widths are in 96-DPI units: 200 becomes 300 pixels at 144 DPI. The side panes
    // open only in the top quarter of the view, below the top strip's zone.
    const int left = layouts[layout].left_width * dpi / 96, right = layouts[layout].right_width * dpi / 96;
    POINT origin = {0, 0};
    ::ClientToScreen(handle.get(), &origin);
    if (cursor.x < left) {
      tree_window_t* tree = get_tree_window();
      popup->popup(tree->hwnd(), origin.x, origin.y, left, height, popup_edge_right);
      set_focus_t::set_focus(tree->view->hwnd());
    } else if (cursor.x >= width - right) {
      // The stored right width includes the splitter, which is not shown here. With a client of
      // 1920, a right width of 300 and a splitter of 4, the pane starts at 1624 and is 296 wide.
      popup->popup(playlist_window->hwnd(), origin.x + width - (right - split_width), origin.y, right - split_width,
                   height, popup_edge_left);
      set_focus_t::set_focus(playlist_window->view->hwnd());
    }
  }
  // Alt opens the menu wherever the cursor is in the client and even when the popup is busy, but
  // not after `alt_consumed` was set.
  if (alt_released && !alt_consumed) {
    show_top_strip();
    get_menubar()->do_alt(::GetFocus());
  }
}

void main_window_t::show_top_strip() {
  if (popup->child == top_wnd.get()) return;
  // Whatever else is up is put away before the bars are measured and placed.
  popup->hide(nullptr);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int width = client.right;
  menubar_t* bar = get_menubar();
  const int bar_height = bar->calc_height();
  place(bar->hwnd(), 0, 0, width, bar_height);
  if (layout == 3) {
    const int tool_height = viewer_window->tool->calc_height(width);
    place(viewer_window->tool->hwnd(), 0, bar_height, width, tool_height);
    place(viewer_window->address_window->hwnd(), 0, bar_height + tool_height, width,
          viewer_window->address_window->get_height());
  }
  // The bars are placed in the strip's own coordinates, but the popup is given a screen position.
  POINT origin = {0, 0};
  ::ClientToScreen(handle.get(), &origin);
  popup->popup(top_wnd.get(), origin.x, origin.y, width, top_strip_height(width), popup_no_edge);
}

void main_window_t::show_bottom_strip() {
  if (popup->child == bottom_wnd.get()) return;
  popup->hide(nullptr);
  RECT client;
  ::GetClientRect(handle.get(), &client);
  const int width = client.right, strip = bottom_strip_height(width), status = get_statusbar_height();
  int pins_top = 0;
  if (layout == 5) {
    pins_top = player_window->tool->calc_height(width);
    place(player_window->tool->hwnd(), 0, 0, width, pins_top);
  }
  // The pins and the status bar share the lowest row, under the player's tools in layout 5. With a
  // width of 1920 and pins of 32 the status bar starts at 32 and is 1856 wide.
  place(viewer_pin->hwnd(), 0, pins_top, pin_size, status);
  place(player_pin->hwnd(), width - pin_size, pins_top, pin_size, status);
  place(get_statusbar()->hwnd(), pin_size, pins_top, width - 2 * pin_size, status);
  POINT origin = {0, client.bottom - strip};
  ::ClientToScreen(handle.get(), &origin);
  popup->popup(bottom_wnd.get(), origin.x, origin.y, width, strip, popup_no_edge);
}

}  // namespace g_t
