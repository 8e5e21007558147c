// Rubber-band selection and auto-scroll of the file-list view. UI thread.
#include <algorithm>
#include <cmath>

#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {
// Maps items to client rectangles and turns a dragged band into a selection. Each step rebuilds
// the selection: selecting_by_mouse clears the old span, update_selecting_by_mouse_start_and_end
// narrows the items to a generous index range, and a rectangle test decides for each item in it.
// Scroll positions count rows, or columns in list mode, not pixels, so offsets are built from row
// heights or column widths. When update_auto_scroll moves the bar, it passes the change on so that
// the band's start moves with the content.
bool meets(const RECT& a, const RECT& b) {
  return a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;
}
}  // namespace

RECT filelist_view_t::get_item_rect(int i) {
  RECT rc = {};
  // A bad index gives an empty rectangle, which callers can use as it is.
  if (i < 0 || i >= static_cast<int>(items.size())) return rc;
  if (mode == list_mode) return list_item_rect(i);
  if (mode == report_mode) {
    // Rows above the first shown get a negative top: with pos 10 and R 20, item 12 starts at 40
    // and item 8 at -40.
    const int R = get_item_height(), top = (i - (v_bar() ? v_bar()->pos : 0)) * R;
    return {0, top, list_item_width, top + R};
  }
  const int C = get_w_count(), row = i / C, pos = v_bar() ? v_bar()->pos : 0;
  int top = 0;
  // A row that has no entry in icon_heights yet counts with the default item height.
  auto height_of = [this](int r) {
    return r < static_cast<int>(icon_heights.size()) ? icon_row_height(icon_heights[r], true) : get_item_height();
  };
  // At most one of these two loops runs. With pos 3, row 5 adds the heights of rows 3 and 4, while
  // row 1 subtracts those of rows 1 and 2.
  for (int r = pos; r < row; ++r) top += height_of(r);
  for (int r = row; r < pos; ++r) top -= height_of(r);
  rc.left = get_icon_xoff(i % C);
  rc.right = rc.left + get_item_width();
  rc.top = top;
  rc.bottom = top + height_of(row);
  return rc;
}

RECT filelist_view_t::list_item_rect(int i) {
  // Loaders ask from their own threads, so only widths already measured count: a column whose width,
  // or one between it and the first shown, is not measured yet has not been shown, and gives nothing.
  const int r = list_rows(), column = i / r, columns = static_cast<int>(list_columns.size());
  // Clamped so that the loops below never index past the end of list_columns when the bar stands
  // beyond it.
  const int first = std::min(h_bar() ? h_bar()->pos : 0, columns);
  if (column >= columns || list_columns[column] <= 0) return {};
  int left = 0;
  for (int c = first; c < column; ++c) {
    if (list_columns[c] <= 0) return {};
    left += list_columns[c];
  }
  for (int c = column; c < first; ++c) {
    if (list_columns[c] <= 0) return {};
    left -= list_columns[c];
  }
  const int R = get_item_height(), top = (i % r) * R;
  return {left, top, left + list_columns[column], top + R};
}

void filelist_view_t::update_selecting_by_mouse_start_and_end(POINT* p) {
  if (!selecting) select_first = select_last = -1;
  const int n = static_cast<int>(items.size());
  const int top = std::min(band_start.y, p->y), bottom = std::max(band_start.y, p->y);
  const int left = std::min(band_start.x, p->x), right = std::max(band_start.x, p->x);
  // These defaults also serve a band edge outside the rows walked below: in icon mode a top above
  // the client area, as after scrolling down, keeps first at 0.
  int first = 0, last = n - 1;
  if (mode == icon_mode) {
    const int C = get_w_count(), rows = static_cast<int>(icon_heights.size());
    bool found_top = false, found_bottom = false;
    for (int row = v_bar() ? v_bar()->pos : 0, y = 0; row < rows; ++row) {
      const int h = icon_row_height(icon_heights[row], true);
      if (!found_top && top >= y && top < y + h) {
        first = row * C;
        found_top = true;
      }
      if (!found_bottom && bottom >= y && bottom < y + h) {
        // One item more than the row holds: with C 4, row 2 holds items 8 to 11 and last becomes
        // 12. The range may be too wide, because selecting_by_mouse tests every item in it against
        // the band.
        last = (row + 1) * C;
        found_bottom = true;
      }
      y += h;
    }
  } else if (mode == report_mode) {
    const int R = get_item_height(), pos = v_bar() ? v_bar()->pos : 0;
    // Integer division rounds toward zero, so a top of -5 with R 20 gives 0 although the band
    // reaches the row above. The extra row taken off here covers that.
    first = pos - 1 + top / R;
    last = bottom / R + 1 + pos;
  } else {
    const int r = list_rows(), pos = h_bar() ? h_bar()->pos : 0;
    // The column count is n / r rounded up, so 10 items in 4 rows need 3 columns. Another size
    // means the widths belong to a different layout.
    if (list_columns.size() != static_cast<size_t>((n + r - 1) / r)) update_list_mode_columns();
    const int columns = static_cast<int>(list_columns.size());
    int c = std::min(pos, std::max(0, columns - 1));
    // Columns left of the shown ones: walk back until their widths cover the band's left edge.
    for (int x = left; x < 0 && c > 0;) x += list_column_width(--c);
    first = c * r;
    // Widths are taken off until the rest turns negative, which marks the column under the right
    // edge: 250 with columns of 100 stops at the third shown.
    int rest = right;
    for (c = pos; c < columns; ++c) {
      rest -= list_column_width(c);
      if (rest < 0) break;
    }
    last = (c + 1) * r;
  }
  select_first = std::max(first, 0);
  // An empty list gives -1 here, so the caller's loop does not run.
  select_last = std::min(last, n - 1);
}

void filelist_view_t::selecting_by_mouse(int scrolled) {
  if (scrolled != 0) {
    if (mode == list_mode) {
      // The start point moves with the columns scrolled past.
      const int pos = h_bar() ? h_bar()->pos : 0, columns = static_cast<int>(list_columns.size());
      // The bar already holds its new position. Scrolling by 2 to position 5 passed columns 3 and
      // 4; scrolling by -2 to 5 passed columns 5 and 6.
      const int from = scrolled > 0 ? pos - scrolled : pos, to = scrolled > 0 ? pos : pos - scrolled;
      int width = 0;
      for (int c = std::max(0, from); c < std::min(to, columns); ++c) width += list_column_width(c);
      band_start.x += scrolled > 0 ? -width : width;
    } else {
      band_start.y -= get_item_height() * scrolled;
    }
  }
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(handle.get(), &p);
  RECT band = {std::min(band_start.x, p.x), std::min(band_start.y, p.y), std::max(band_start.x, p.x),
               std::max(band_start.y, p.y)};
  ::InvalidateRect(handle.get(), &band, FALSE);
  // Has to come before the new range is set: unselect_all clears only the items of the old span,
  // and those outside the new one would otherwise stay selected.
  unselect_all();
  update_selecting_by_mouse_start_and_end(&p);
  const int M = margin, P = spacing, L = line_height, R = get_item_height();
  for (int i = select_first; i >= 0 && i <= select_last; ++i) {
    item_t* item = items[i];
    RECT extent = {};
    if (mode == icon_mode) {
      extent = get_item_rect(i);
      ::InflateRect(&extent, -M, -M);
    } else if (mode == list_mode) {
      const int r = list_rows(), c = i / r, pos = h_bar() ? h_bar()->pos : 0;
      int x = 0;
      for (int k = pos; k < c; ++k) x += list_column_width(k);
      for (int k = c; k < pos; ++k) x -= list_column_width(k);
      // Columns that start right of the band cannot meet it.
      if (x >= band.right) continue;
      const int width = list_column_width(c);
      extent = {x, (i % r) * R, x + std::min(item->name_width + 2 * P + L, width - column_gap), (i % r) * R + R};
    } else {
      // Only the icon and name part of the first column counts, so a band drawn over the other
      // cells selects nothing. Without a header the full width stands in for that column.
      RECT name = {0, 0, list_item_width, 0};
      if (flw && flw->column_window) flw->column_window->get_rect(0, &name);
      const int top = (i - (v_bar() ? v_bar()->pos : 0)) * R;
      extent = {name.left, top, std::min<int>(name.left + 3 * P + item->name_width + L, name.right), top + R};
    }
    if (meets(extent, band)) item->selected = 1;
  }
  band_end = p;
  start_load_info_select();
}

void filelist_view_t::update_auto_scroll(int x, int y) {
  if (!selecting && !drop_over) return;
  const int zone = dpi * 64 / 96;
  const int v = mode == list_mode ? x : y, extent = mode == list_mode ? list_item_width : client_height;
  // If the view is so small that both zones overlap, the first test wins and it scrolls back.
  const int direction = v < zone ? -1 : v >= extent - zone ? 1 : 0;
  if (direction == 0) {
    auto_scroll = 0;
    return;
  }
  // Entering the zone restarts the measuring, so travel made outside it does not count.
  if (!auto_scroll) {
    auto_scroll_last = {x, y};
    auto_scroll_acc = 0;
    auto_scroll = 1;
  }
  // The pointer must move to scroll; report rows are short, so they go five times faster.
  const double dx = x - auto_scroll_last.x, dy = y - auto_scroll_last.y;
  // At 96 dpi, 50 pixels of travel make one step, or 10 in report mode; the pixels needed grow
  // with the dpi.
  auto_scroll_acc += std::sqrt(dx * dx + dy * dy) * (mode == report_mode ? 100 : 20) / (dpi * 1000 / 96);
  auto_scroll_last = {x, y};
  if (auto_scroll_acc < 1.0) return;
  const int k = static_cast<int>(auto_scroll_acc);
  // Only whole steps are used up; the fraction counts toward the next move.
  auto_scroll_acc -= k;
  scrollbar_t* bar = mode == list_mode ? h_bar() : v_bar();
  if (!bar) return;
  const int before = bar->pos;
  bar->pos = std::clamp(before + direction * k, 0, bar->size - 1);
  // The distance really moved after clamping: from 8 in a bar of size 10, three steps give a
  // change of 1, and the band's start must shift by just that.
  const int change = bar->pos - before;
  if (change == 0) return;
  ::InvalidateRect(bar->hwnd(), nullptr, FALSE);
  if (selecting) selecting_by_mouse(change);
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

}  // namespace g_t
