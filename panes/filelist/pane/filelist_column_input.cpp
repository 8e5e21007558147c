// The file-list column header's mouse: a click cycles a column's sort, an edge drag resizes, a body drag
// moves the column. UI thread.
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/draw.h"

namespace g_t {

// hit_test() has to run before press changes, because it stops reporting edges while press is
// body.
void filelist_column_window_t::on_button_down(int x, int y) {
  int column = -1;
  hit_t hit = hit_test(x, y, &column);
  if (hit != press || column != press_column) {
    press = hit;
    press_column = column;
    press_x = last_x = x;
    press_y = last_y = y;
    // The width at the start of the drag; on_mouse_move() adds the whole distance from press_x to
    // it, so rounding doesn't build up from move to move.
    press_width = column >= 0 ? items[column].pixel_width : 0;
  }
  ::SetCapture(handle.get());
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_column_window_t::on_mouse_move(int x, int y) {
  // Windows also sends WM_MOUSEMOVE when the pointer has not moved; such messages would only cause
  // repaints.
  if (x == last_x && y == last_y) return;
  // Until the pointer has gone further than the threshold in one direction, the press still counts
  // as a click and on_button_up() sorts by it.
  if (press == body && press_column >= 0 && drop_pos == -1 && drag_column == -1 &&
      (std::abs(x - press_x) > drag_threshold || std::abs(y - press_y) > drag_threshold))
    drag_column = press_column;
  if (drag_column >= 0) {
    int column = -1;
    hit_t hit = hit_test(x, y, &column);
    int pos = -1;
    if (hit == left_edge || hit == right_edge || hit == body) {
      RECT rc;
      get_rect(column, &rc);
      // A drop position is a gap between columns: over the column of order 2, the left half gives
      // 2 and the right half 3.
      pos = items[column].order + (x > (rc.left + rc.right) / 2 ? 1 : 0);
      // Steps past hidden columns so that the mark stands at a visible one. It ends at the latest
      // behind the last order, where get_idx() returns -1.
      for (int i = get_idx(pos); i >= 0 && !items[i].shown; i = get_idx(pos)) ++pos;
      const int own = items[drag_column].order;
      // The gaps on either side of the dragged column would leave it in place, so they count as no
      // drop.
      if (pos == own || pos == own + 1) pos = -1;
    }
    drop_pos = pos;
    // shown_drop_pos is -2 after a reset, which no drop position equals, so the first move of a
    // drag sets the cursor even for -1.
    if (drop_pos != shown_drop_pos) {
      shown_drop_pos = drop_pos;
      ::SetCursor(::LoadCursorW(nullptr, drop_pos == -1 ? IDC_NO : IDC_HAND));
      ::InvalidateRect(handle.get(), nullptr, FALSE);
    }
  } else if ((press == left_edge || press == right_edge) && press_column >= 0) {
    // Pulling a left edge to the left widens the column: a width of 100 pressed at x = 50 and
    // moved to 40 becomes 110.
    int w = press == left_edge ? press_width + (press_x - x) : press_width + (x - press_x);
    w = std::max(w, min_column_width);
    // Widths are kept in units of 96 dpi and update_name_width() scales them back, so a pixel can
    // be lost: 101 at 144 dpi is stored as 67 and shown as 100.
    items[press_column].width = w * 96 / dpi;
    update_name_width();
    // Comes after update_name_width(), since the highlight takes its rectangle from the new pixel
    // widths.
    show_highlight(press_column);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    if (owner && owner->view) ::InvalidateRect(owner->view->hwnd(), nullptr, FALSE);
  } else {
    int column = -1;
    hit_t hit = hit_test(x, y, &column);
    if (hit != hover || column != hover_column) {
      hover = hit;
      hover_column = column;
      if (drag_column == -1)
        ::SetCursor(::LoadCursorW(nullptr, hit == left_edge || hit == right_edge ? IDC_SIZEWE : IDC_ARROW));
    }
    if (column < 0 || (press_column >= 0 && column != press_column)) drop_highlight();
    else show_highlight(column);
    // The request ends with each WM_MOUSELEAVE, so it is made again on every hover move.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, handle.get(), 0};
    ::TrackMouseEvent(&track);
    ::InvalidateRect(handle.get(), nullptr, FALSE);
  }
  last_x = x;
  last_y = y;
}

// Without a drag this is a click, which counts only if released over the body of the pressed
// column. With a drag and a valid drop position, the column is moved.
void filelist_column_window_t::on_button_up(int x, int y) {
  if (drag_column == -1) {
    int column = -1;
    if (press == body && hit_test(x, y, &column) == body && column == press_column && owner) {
      // Cycles none, ascending, descending, none. The command goes to the owner window; the sort
      // state isn't changed here.
      int command = get_sort_mode(column, (items[column].sort_state + 1) % 3);
      ::SendMessageW(owner->hwnd(), WM_COMMAND, command, 0);
    }
  } else if (drop_pos != -1) {
    // Takes the column out, closes the gap, then opens one at the target, so the orders stay a
    // permutation. Moving order 1 to gap 4: orders 2 to 5 become 1 to 4, drop_pos becomes 3, the
    // columns now at 3 and 4 go to 4 and 5, and the moved one gets 3.
    const int own = items[drag_column].order;
    for (item_t& it : items)
      if (&it != &items[drag_column] && it.order > own) --it.order;
    if (drop_pos > own) --drop_pos;
    for (item_t& it : items)
      if (&it != &items[drag_column] && it.order >= drop_pos) ++it.order;
    items[drag_column].order = drop_pos;
    if (owner && owner->view) ::InvalidateRect(owner->view->hwnd(), nullptr, FALSE);
  }
  update_config_params();
  clear_press();
  // ReleaseCapture sends WM_CAPTURECHANGED at once, and that handler resets shown_drop_pos and the
  // cursor; the drop has been applied and saved by then.
  if (::GetCapture() == handle.get()) ::ReleaseCapture();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void filelist_column_window_t::show_highlight(int column) {
  RECT rc;
  get_rect(column, &rc);
  // A hidden or invalid column has an empty rectangle; an existing highlight then stays where it
  // is.
  if (::IsRectEmpty(&rc)) return;
  ::MapWindowPoints(handle.get(), nullptr, reinterpret_cast<POINT*>(&rc), 2);
  if (highlight) highlight->attach(handle.get(), dpi, &rc, 255, false);
  else highlight = shadow_window_t::attach(owner ? owner->mw : nullptr, nullptr, handle.get(), dpi, &rc, 255);
}

void filelist_column_window_t::drop_highlight() {
  if (highlight) std::exchange(highlight, nullptr)->release();
}

// Leaves shown_drop_pos alone; WM_CAPTURECHANGED and reset_() put that back themselves.
void filelist_column_window_t::clear_press() {
  press = outside;
  press_column = -1;
  drag_column = -1;
  drop_pos = -1;
}

LRESULT filelist_column_window_t::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
  switch (message) {
    case WM_LBUTTONDOWN:
      on_button_down(x, y);
      return 0;
    case WM_MOUSEMOVE:
      on_mouse_move(x, y);
      return 0;
    case WM_LBUTTONUP:
      on_button_up(x, y);
      return 0;
    case WM_RBUTTONUP: {
      POINT at;
      ::GetCursorPos(&at);
      menu->popup(owner->hwnd(), at.x, at.y, ::GetFocus());
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capturing again while this window already has the capture names the window itself here;
      // clearing then would throw away the press just recorded.
      if (reinterpret_cast<HWND>(lparam) == handle.get()) break;
      clear_press();
      shown_drop_pos = -2;
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      return 0;
    case WM_MOUSELEAVE:
      hover = outside;
      hover_column = -1;
      drop_highlight();
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      return 0;
    case WM_TIMER:
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      return 0;
    case WM_SIZE:
      resize_back_buffer(back_dc);
      update_name_width();
      return 0;
    case WM_PAINT:
      paint();
      return 0;
  }
  return default_message(message, wparam, lparam);
}

}  // namespace g_t
