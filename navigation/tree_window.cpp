// The folder tree's frame: construction, layout of the view and its bars, the open commands, and the
// main window's questions about the tree. UI thread.
#include "navigation/tree_window.h"

#include <windows.h>

#include <vector>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/shell/ex_command.h"
#include "navigation/tree_drag.h"
#include "ui/widgets/row_pane_clicks.h"

namespace g_t {

// Builds a frame window around a tree view and two scroll bars, and passes the main window's
// sizes, commands and questions on to the view. The bars are made first and hidden; the view comes
// last and receives this frame. Open commands arrive as WM_COMMAND, where the id selects an opener
// that the view then runs on a path, while scroll messages go straight to the view. The
// reinit_done flag lets reinit work once until reset clears it.
tree_window_t::tree_window_t(pane_host_t* mw, filelist_window_t* filelist_window, viewer_window_t* viewer_window)
    : mw(mw), filelist_window(filelist_window), viewer_window(viewer_window) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  window_class_t options;
  options.style = CS_HREDRAW | CS_VREDRAW;
  create_child(L"tree_window_t", mw->get_handle(), options);
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  v_scrollbar = std::make_unique<scrollbar_t>(mw, handle.get(), false);
  h_scrollbar = std::make_unique<scrollbar_t>(mw, handle.get(), true);
  v_scrollbar->show(false);
  h_scrollbar->show(false);
  view = std::make_unique<tree_view_t>(this);
}

tree_window_t::~tree_window_t() {
  // The view goes first because it was built on this frame, so the bars and the window still exist
  // while it ends.
  view.reset();
  v_scrollbar.reset();
  h_scrollbar.reset();
  destroy();
}

void tree_window_t::reset() {
  reinit_done = 0;
  view->reset();
  v_scrollbar->reset();
  h_scrollbar->reset();
}

void tree_window_t::reinit() {
  if (reinit_done) return;
  reinit_done = 1;
  // Not under the lock: marking the pins may make paths, which waits for pool threads that take it.
  view->reinit();
}

void tree_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  v_scrollbar->change_dpi(new_dpi);
  h_scrollbar->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void tree_window_t::set_path_async(const path_t* path) {
  // The view works from this copy, so a change to the caller's object during the operation does
  // not reach it.
  const path_t copy = *path;
  view->set_path_async(copy);
}

bool tree_window_t::exec_command(int n) {
  if (::GetFocus() != view->hwnd()) return false;
  std::vector<path_t> paths;
  {
    // The lock covers only the copying of paths out of flat_list; it is released before the
    // command runs.
    lock_t lock(cs_t::inst());
    for (tree_view_t::item_t* item : view->flat_list)
      if (item->is_current) paths.push_back(item->path);
  }
  // With the focus here but no current item, the command still counts as handled, though nothing
  // runs.
  if (paths.empty()) return true;
  std::vector<path_t*> list;
  // The pointers are taken once paths is full, since growing the vector could move its elements.
  for (path_t& p : paths) list.push_back(&p);
  ex_command_t::execute(n, list.data(), static_cast<int>(list.size()));
  return true;
}

bool tree_window_t::is_accept_click_shortcut(HWND window, UINT message, WPARAM, LPARAM lparam) {
  if (!::IsWindowVisible(handle.get())) return true;
  // The casts keep the sign: a point left of the client area arrives as 0xFFFF and must read as
  // -1, not 65535.
  POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  if (is_outside_pane(window, handle.get(), p)) return true;
  if (window != view->hwnd()) return false;  // a scroll bar of the frame
  if (!::IsWindowVisible(view->hwnd())) return true;
  if (view->drag_window->shown) return false;
  int row = -1;
  const tree_view_t::hit_t hit = view->hit_test(p.x, p.y, &row);
  if (hit == tree_view_t::hit_none || hit == tree_view_t::hit_below) return true;
  return !is_row_button_message(message);
}

void tree_window_t::layout(int w, int h) {
  const int t = v_scrollbar->calc_size();
  const bool v = v_scrollbar->visible, hz = h_scrollbar->visible;
  // With both bars shown, a 300 by 200 frame and 16-pixel bars leave the view 284 by 184; the
  // corner square stays uncovered and WM_PAINT fills it black.
  const int view_w = v ? w - t : w, view_h = hz ? h - t : h;
  if (v) ::MoveWindow(v_scrollbar->hwnd(), w - t, 0, t, view_h, TRUE);
  if (hz) ::MoveWindow(h_scrollbar->hwnd(), 0, h - t, view_w, t, TRUE);
  ::MoveWindow(view->hwnd(), 0, 0, view_w, view_h, TRUE);
}

LRESULT tree_window_t::on_open_command(int id, LPARAM lparam) {
  // Offsets from 4001 (and from 4011 with the real path): pairs of the same opener, the second in a
  // new window.
  const bool real_path = id >= 4011;
  // Id 4014 gives offset 3: odd, so a new window, and 3 / 2 = 1 picks the filer opener, with the
  // real path.
  const int offset = id - (real_path ? 4011 : 4001);
  const bool new_window = (offset & 1) != 0;
  tree_view_t::opener_t opener;
  switch (offset / 2) {
    case 0:
      opener = [](pane_host_t* w, path_t* path) { w->open_path_async(*path); };
      break;
    case 1:
      opener = [](pane_host_t* w, path_t* path) { w->open_filer_path_async(path); };
      break;
    case 2:
      opener = [](pane_host_t* w, path_t* path) { w->open_viewer_path_async(path, 0); };
      break;
    default:
      opener = [](pane_host_t* w, path_t* path) { w->open_player_path_async(path, false); };
      break;
  }
  const short sx = static_cast<short>(LOWORD(lparam)), sy = static_cast<short>(HIWORD(lparam));
  // Both halves must equal no_point; otherwise the point is taken as screen coordinates and
  // converted for the view.
  const bool at_point = !(sx == no_point && sy == no_point);
  POINT p = {sx, sy};
  if (at_point) ::ScreenToClient(view->hwnd(), &p);
  return view->open_any(at_point, p.x, p.y, new_window, real_path, opener);
}

LRESULT tree_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      layout(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(handle.get(), &ps);
      RECT rc;
      ::GetClientRect(handle.get(), &rc);
      ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // The gap matters: 4009 would give offset 8 and fall into the default case, opening the
      // player.
      if ((id >= 4001 && id <= 4008) || (id >= 4011 && id <= 4018)) return on_open_command(id, lparam);
      break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      view->update_scroll_pos();
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
