// The playlist pane: its view and scroll bars, their layout, and the playlist's commands. UI thread.
#include "panes/playlist/playlist_window.h"

#include <windows.h>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "core/async/set_focus.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "ui/widgets/pane_openers.h"
#include "ui/widgets/row_pane_clicks.h"

namespace g_t {

namespace {

constexpr short no_point = -32000;

}  // namespace

playlist_window_t::playlist_window_t(pane_host_t* mw) : mw(mw) {
  TRACE_ENTER();
  wid = window_index_of(mw);
  create_child(L"playlist_window_t", mw->get_handle());
  ::SetWindowLongPtrW(handle.get(), GWL_STYLE, ::GetWindowLongPtrW(handle.get(), GWL_STYLE) | WS_CLIPCHILDREN);
  ::MoveWindow(handle.get(), 0, 0, 300, 100, FALSE);
  pltw = std::make_unique<playlist_tool_window_t>(this);
  v_scrollbar = std::make_unique<scrollbar_t>(mw, handle.get(), false);
  h_scrollbar = std::make_unique<scrollbar_t>(mw, handle.get(), true);
  v_scrollbar->show(false);
  h_scrollbar->show(false);
  view = std::make_unique<playlist_view_t>(this);
}

playlist_window_t::~playlist_window_t() {
  view.reset();
  pltw.reset();
  v_scrollbar.reset();
  h_scrollbar.reset();
  destroy();
}

void playlist_window_t::reinit() {
  if (is_initialised) return;
  is_initialised = 1;
  lock_t l(view->lock);
  view->update_traverse();
}

void playlist_window_t::reset() {
  is_initialised = 0;
  view->reset();
  v_scrollbar->reset();
  h_scrollbar->reset();
}

void playlist_window_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  pltw->change_dpi(new_dpi);
  v_scrollbar->change_dpi(new_dpi);
  h_scrollbar->change_dpi(new_dpi);
  view->change_dpi(new_dpi);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

bool playlist_window_t::is_accept_click_shortcut(HWND window, UINT message, WPARAM, LPARAM lparam) {
  if (!::IsWindowVisible(handle.get())) return true;
  POINT p = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  // Wheel messages carry screen coordinates, button messages the window's client coordinates.
  if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) ::ScreenToClient(window, &p);
  if (is_outside_pane(window, handle.get(), p)) return true;
  if (window != view->hwnd()) return false;
  if (view->is_rubber_band || view->is_drag_source) return false;
  if (!::IsWindowVisible(view->hwnd())) return true;
  int row = -1;
  if (view->hit_test(p.x, p.y, &row) == playlist_view_t::hit_outside) return true;
  return !is_row_button_message(message);
}

void playlist_window_t::layout(int w, int h) {
  const int t = pltw->calc_height(w);
  ::MoveWindow(pltw->hwnd(), 0, 0, w, t, TRUE);
  const int v = v_scrollbar->visible ? v_scrollbar->calc_size() : 0;
  const int g = h_scrollbar->visible ? h_scrollbar->calc_size() : 0;
  ::MoveWindow(view->hwnd(), 0, t, w - v, h - t - g, TRUE);
  if (v) ::MoveWindow(v_scrollbar->hwnd(), w - v, t, v, h - t - g, TRUE);
  if (g) ::MoveWindow(h_scrollbar->hwnd(), 0, h - g, w - v, g, TRUE);
}

LRESULT playlist_window_t::on_command(int id, LPARAM lparam) {
  const short sx = static_cast<short>(LOWORD(lparam)), sy = static_cast<short>(HIWORD(lparam));
  const bool by_mouse = !(sx == no_point && sy == no_point);
  POINT p = {sx, sy};
  if (by_mouse) ::ScreenToClient(view->hwnd(), &p);
  const auto by_kind = pane_openers::by_kind, in_filer = pane_openers::in_filer;
  const auto in_viewer = pane_openers::in_viewer, in_player = pane_openers::in_player;
  auto open = [&](bool new_window, bool selection, bool target, const playlist_view_t::action_t& action) -> LRESULT {
    return view->open_any(by_mouse, p.x, p.y, new_window, selection, target, action);
  };
  switch (id) {
    case 5001: case 5002: return open(id == 5002, false, false, by_kind);
    case 5003: case 5004: return open(id == 5004, false, false, in_filer);
    case 5005: case 5006: return open(id == 5006, true, false, in_viewer);
    case 5007: case 5008: return open(id == 5008, true, false, in_player);
    case 5016: case 5017: return open(id == 5017, false, true, by_kind);
    case 5018: case 5019: return open(id == 5019, false, true, in_filer);
    case 5020: case 5021: return open(id == 5021, true, true, in_viewer);
    case 5022: case 5023: return open(id == 5023, true, true, in_player);
    case 5010: return view->toggle_pin(by_mouse, p.x, p.y);
    case 5011: return view->toggle_play_mode(by_mouse, p.x, p.y);
    case 5025: return view->toggle_shuffle(by_mouse, p.x, p.y);
    case 5012:
    case 5013:
      a_sync(1, false) << [this, id] {
        if (id == 5012)
          search_next_async();
        else
          search_prev_async();
      };
      return 1;
    case 5024: {
      HWND box = get_search_edit();
      set_focus_t::set_focus(box);
      ::SendMessageW(box, EM_SETSEL, 0, ::GetWindowTextLengthW(box));
      return 1;
    }
    case 5026: {
      pl_item_t* playing = pl_window_links_t::hold_playing_node(wid);
      if (!playing) return 1;
      {
        lock_t l(view->lock);
        const int row = playing->view[wid].row;
        if (row >= 0 && row < view->rows_size() && view->rows[static_cast<size_t>(row)] == playing)
          view->select_item(row);
      }
      playing->release();
      return 1;
    }
    case 5027:
    case 5028:
      view->search_memory(id == 5028);
      return 1;
    case 5014:
      filesys_t::inst()->undo_pl();
      return 1;
    case 5015:
      filesys_t::inst()->redo_pl();
      return 1;
  }
  return -1;
}

LRESULT playlist_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The first size arrives before the parts are made; the next one from the frame lays them out.
      if (!view) return 0;
      layout(LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(handle.get(), &ps);
      if (view && v_scrollbar->visible && h_scrollbar->visible) {
        RECT rc;
        ::GetClientRect(handle.get(), &rc);
        RECT corner = {rc.right - v_scrollbar->calc_size(), rc.bottom - h_scrollbar->calc_size(), rc.right, rc.bottom};
        ::FillRect(dc, &corner, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
      }
      ::EndPaint(handle.get(), &ps);
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (wparam == 5) view->update_scroll_pos();
      break;
    case WM_COMMAND: {
      const LRESULT result = on_command(LOWORD(wparam), lparam);
      if (result >= 0) return result;
      break;
    }
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
