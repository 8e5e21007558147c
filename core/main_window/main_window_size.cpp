// A main window's pane sizes: the layout of WM_SIZE, the splitters and fly-outs that change the side
// panes' widths, the settings they are stored in, the minimum size, DPI changes and the sizing shadow.
// UI thread.
#include <windows.h>
#include <dwmapi.h>

#include <algorithm>

#include "core/async/wid_scope.h"
#include "core/clients/moving_hatch.h"
#include "core/main_window/guard_window.h"
#include "core/main_window/info_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/main_window_popup.h"
#include "core/main_window/sizing_window.h"
#include "core/main_window/splitters.h"
#include "core/settings/config_params.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "ui/device/dpi.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/frame/pin_button.h"

namespace g_t {

// Lays out the frame from one shared state: the `layouts` records, the current layout index and
// the DPI-scaled sizes. A moved splitter, a closed fly-out or a new DPI changes that state first
// and then calls send_size, whose WM_SIZE is sent synchronously, so the panes are in place when it
// returns. Widths are stored in 96-DPI units and scaled by dpi / 96 for placing.
// update_config_params copies the state into the shared settings under their lock. A border drag
// is bracketed by on_enter_size_move and on_exit_size_move, which start and detach the sizing
// window.
void main_window_t::send_size() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  ::SendMessageW(handle.get(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void main_window_t::on_size() {
  // Any other state returns before the pane, pin and splitter pointers are dereferenced and before
  // the settings are written.
  if (window_state != state_in_use) return;
  if (layout == 3 || layout == 5) {
    size_bare_layout();
    return;
  }
  HWND frame = handle.get();
  RECT client;
  ::GetClientRect(frame, &client);
  const int W = client.right, H = client.bottom;
  // A minimised frame has an empty client area; deriving from it would replace the stored widths
  // with ones made for width 0.
  if (!::IsIconic(frame)) {
    // Layouts 0, 2 and 4 are all derived, not just the shown one, because the player below is
    // placed from layouts[4] whichever is current.
    for (int k : {0, 2, 4}) {
      // The client width goes in as 96-DPI units: 1800 pixels at 144 DPI become 1200.
      pane_widths_t widths = derive_widths(layouts[k].v_split1, layouts[k].v_split2, W * 96 / dpi);
      layouts[k].left_width = widths.left;
      layouts[k].right_width = widths.right;
    }
    update_config_params();
  }
  menubar_t* bar = get_menubar();
  // M is the height left for the panes between the menu bar and the status bar.
  const int MB = bar->calc_height(), SB = get_statusbar_height(), u = pin_size, s = split_width, M = H - MB - SB;
  // A pane lent to the fly-out host is placed by the host until it comes back.
  auto place = [frame](HWND window, int x, int y, int w, int h) {
    if (::GetParent(window) == frame) ::SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  place(tree_pin->hwnd(), 0, 0, u, MB);
  place(playlist_pin->hwnd(), W - u, 0, u, MB);
  place(viewer_pin->hwnd(), 0, H - SB, u, SB);
  place(player_pin->hwnd(), W - u, H - SB, u, SB);
  place(bar->hwnd(), u, 0, W - 2 * u, MB);
  place(get_statusbar()->hwnd(), u, H - SB, W - 2 * u, SB);
  const layout_record_t& record = layouts[layout];
  const int L = record.left_width * dpi / 96, R = record.right_width * dpi / 96;
  place(v_splitter1->hwnd(), L, MB, s, M);
  place(get_tree_window()->hwnd(), 0, MB, L, M);
  // R includes the right splitter, L does not include the left one. With W 1200, L 200, R 250 and
  // s 4, the tree covers 0 to 200, its splitter 200 to 204, this splitter 950 to 954 and the
  // playlist 954 to 1200.
  place(v_splitter2->hwnd(), W - R, MB, s, M);
  place(playlist_window->hwnd(), W - R + s, MB, R - s, M);
  // An unpinned side takes no room from the centre. With the numbers above, both pins give X 204
  // and centre 746; without the tree pin they are 0 and 950.
  const int X = record.tree_pin ? L + s : 0;
  const int centre = W - X - (record.playlist_pin ? R : 0);
  if (layout <= 1) place(filelist_window->hwnd(), X, MB, centre, M);
  if (layout == 2) place(viewer_window->hwnd(), X, MB, centre, M);
  // The player keeps the place of its own layout whatever is shown.
  const layout_record_t& player = layouts[4];
  const int X4 = player.tree_pin ? player.left_width * dpi / 96 + s : 0;
  const int R4 = player.playlist_pin ? player.right_width * dpi / 96 : 0;
  place(player_window->hwnd(), X4, MB, W - R4 - X4, M);
  guard_window->cover();
  for (HWND pane : {get_tree_window()->hwnd(), playlist_window->hwnd()})
    ::RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  follow_frame();
  update_config_params();
  moving_hatch_t::inst()->on_size(frame);
}

// The view itself, not its pane window, is stretched over the whole client area. No widths are
// derived and no settings are written on this path.
void main_window_t::size_bare_layout() {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  HWND view = layout == 3 ? viewer_window->view->hwnd() : player_window->view->hwnd();
  ::SetWindowPos(view, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  guard_window->cover();
  follow_frame();
}

void main_window_t::set_v_split1(int x) {
  layouts[layout].v_split1 = v_split1_of(x, dpi);
  send_size();
  // on_size stores the settings too, but not when it returns early, as in a bare layout; this call
  // stores the split in that case as well.
  update_config_params();
}

void main_window_t::set_v_split2(int x) {
  RECT client;
  ::GetClientRect(handle.get(), &client);
  // Unlike the left split, this one is computed from the client width as well as x, so the width
  // is read afresh.
  layouts[layout].v_split2 = v_split2_of(client.right, x, dpi);
  send_size();
  update_config_params();
}

void main_window_t::end_popup(HWND child) {
  RECT host;
  ::GetClientRect(popup->handle.get(), &host);
  // The host's width is turned back into the record's terms: a left width leaves the splitter out,
  // a right width keeps it in. At 144 DPI with a 6-pixel splitter, a host 306 wide gives 200 on
  // the left but 204 on the right.
  if (child == get_tree_window()->hwnd()) layouts[layout].left_width = (host.right - split_width) * 96 / dpi;
  if (child == playlist_window->hwnd()) layouts[layout].right_width = host.right * 96 / dpi;
  send_size();
}

void main_window_t::update_config_params() {
  WINDOWPLACEMENT placement = {sizeof placement};
  // Only even layouts store the window size; in odd ones the size and DPI stored earlier stay as
  // they are.
  const bool windowed = !(layout & 1);
  int monitor = 0;
  if (windowed) {
    ::GetWindowPlacement(handle.get(), &placement);
    monitor = dpi_t::inst()->get_dpi(handle.get());
  }
  config_params_t::inst()->with_lock([&](config_params_t& config) {
    if (windowed) {
      // rcNormalPosition is the restored rectangle, so a maximised or minimised frame does not
      // overwrite the normal size.
      const RECT& r = placement.rcNormalPosition;
      config.mw_size_dpi = monitor;
      config.mw_width = r.right - r.left;
      config.mw_height = r.bottom - r.top;
    }
    for (int k = 0; k < layouts_total; ++k) {
      config.mv_v_split1[k] = layouts[k].v_split1;
      config.mv_v_split2[k] = layouts[k].v_split2;
      config.mw_tree_pin[k] = layouts[k].tree_pin ? 1 : 0;
      config.mw_playlist_pin[k] = layouts[k].playlist_pin ? 1 : 0;
    }
  });
}

void main_window_t::change_dpi(int setting_dpi, int new_monitor_dpi, const RECT* suggested) {
  TRACE_ENTER();
  wid_scope_t scope(id);
  HWND frame = handle.get();
  int monitor = new_monitor_dpi;
  // Without a suggested rectangle new_monitor_dpi is ignored and the frame's DPI is queried. With
  // one, an unchanged monitor DPI ends the call.
  if (!suggested)
    monitor = dpi_t::inst()->get_dpi(frame);
  else if (monitor == monitor_dpi)
    return;
  const bool dpi_abs = config_params_t::inst()->is_dpi_abs != 0;
  const int setting = sane_dpi(setting_dpi);
  // An absolute setting is used as it is, otherwise it is scaled by the monitor: 120 on a 144-DPI
  // monitor gives 180, or 120 when absolute.
  dpi = sane_dpi(dpi_abs ? setting : setting * monitor / 96);
  pin_size = dpi * 32 / 96;
  split_width = dpi * 4 / 96;

  // The sizes above and the panes take the new DPI before the frame is resized, because
  // SetWindowPos can send WM_SIZE at once and on_size then lays out with these values.
  filelist_window->change_dpi(dpi);
  f_tree_window->change_dpi(dpi);
  v_tree_window->change_dpi(dpi);
  playlist_window->change_dpi(dpi);
  viewer_window->change_dpi(dpi);
  player_window->change_dpi(dpi);
  guard_window->change_dpi(dpi);
  message_window->change_dpi(dpi);
  info_window->change_dpi(dpi);
  popup->change_dpi(dpi);
  for (pin_button_t* pin : {tree_pin.get(), playlist_pin.get(), viewer_pin.get(), player_pin.get()})
    pin->change_dpi(dpi);
  ::PostMessageW(progress_window->hwnd(), progress_dpi_message, static_cast<WPARAM>(dpi), 0);

  const UINT keep = SWP_NOZORDER | SWP_NOACTIVATE;
  if (suggested && !dpi_abs) {
    ::SetWindowPos(frame, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, keep);
  } else {
    RECT r;
    ::GetWindowRect(frame, &r);
    // The rule needs both the old and the new monitor DPI, so monitor_dpi may be overwritten only
    // after this branch.
    SIZE size = apply_size_rule({r.right - r.left, r.bottom - r.top}, monitor_dpi, monitor, dpi_abs);
    ::SetWindowPos(frame, nullptr, 0, 0, size.cx, size.cy, keep | SWP_NOMOVE);
  }
  monitor_dpi = monitor;
  RECT r;
  ::GetWindowRect(frame, &r);
  // The minimum is 640 x 480 at 96 DPI, so 960 x 720 at 144. The frame is only ever enlarged to it
  // here, and on_enter_size_move uses the same figures.
  const int min_w = 640 * dpi / 96, min_h = 480 * dpi / 96;
  if (r.right - r.left < min_w || r.bottom - r.top < min_h)
    ::SetWindowPos(frame, nullptr, 0, 0, std::max<int>(r.right - r.left, min_w), std::max<int>(r.bottom - r.top, min_h),
                   keep | SWP_NOMOVE);
  // Needed even if the frame kept its size: Windows then sends no WM_SIZE, yet the scaled pane
  // widths have changed.
  send_size();
  ::InvalidateRect(frame, nullptr, FALSE);
}

void main_window_t::on_enter_size_move() {
  in_size_move = true;
  if (sizing_window->edge() != 0) return;
  HWND frame = handle.get();
  POINT cursor;
  ::GetCursorPos(&cursor);
  // Dragging the caption enters the same modal loop, so the hit test under the cursor decides
  // whether a border was grabbed; 0 means none.
  const int edge = sizing_edge_of(::SendMessageW(frame, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y)));
  if (!edge) return;
  RECT window, bounds;
  ::GetWindowRect(frame, &window);
  // Without the desktop composition's frame bounds (Wine), the window rectangle stands for them.
  if (FAILED(::DwmGetWindowAttribute(frame, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof bounds))) bounds = window;
  // The minimum applies to the whole window but the sizing works on the visible bounds, so the
  // invisible border is taken off: a window 1014 wide with bounds of 1000 at 96 DPI gives 626.
  SIZE min = {640 * dpi / 96 - (window.right - window.left) + (bounds.right - bounds.left),
              480 * dpi / 96 - (window.bottom - window.top) + (bounds.bottom - bounds.top)};
  POINT offset = {0, 0};
  // Edges run clockwise from 1 at the left, through 3 top, 5 right and 7 bottom, with corners on
  // the even numbers. The offset is the distance from cursor to grabbed edge: a left bound of 100
  // and a cursor at 97 give 3.
  if (edge == 1 || edge == 2 || edge == 8) offset.x = bounds.left - cursor.x;
  if (edge == 4 || edge == 5 || edge == 6) offset.x = bounds.right - cursor.x;
  if (edge == 2 || edge == 3 || edge == 4) offset.y = bounds.top - cursor.y;
  if (edge == 6 || edge == 7 || edge == 8) offset.y = bounds.bottom - cursor.y;
  sizing_window->start(edge, bounds, min, offset, dpi);
}

void main_window_t::on_exit_size_move() {
  sizing_window->detach();
  // Cleared before the WM_SIZE messages below, so a handler that reads the flag sees the drag as
  // over.
  in_size_move = false;
  RECT view;
  ::GetClientRect(viewer_window->view->hwnd(), &view);
  ::SendMessageW(viewer_window->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(view.right, view.bottom));
  // The view kept its old buffers while the frame was being dragged; its size may not change again now.
  ::SendMessageW(viewer_window->view->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(view.right, view.bottom));
  ::InvalidateRect(viewer_window->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
