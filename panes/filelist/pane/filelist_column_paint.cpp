// Painting the file-list column header: the loading progress of the sorted column, pressed and hovered
// columns, sort marks, separators, the drop mark of a moved column and the names. UI thread.
#include <algorithm>

#include "panes/filelist/pane/filelist_column_window.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/device/draw.h"

namespace g_t {

// For a sorted column the name gives up room for the mark: a column 100 wide with margin 2 and
// mark 16 leaves at most 80. The result can be negative in a very narrow column; the mark then
// still ends at the column's right edge and no text is drawn.
int filelist_column_window_t::text_width(HDC dc, const item_t& column) const {
  SIZE size = {};
  ::GetTextExtentPoint32W(dc, column.name.c_str(), static_cast<int>(column.name.size()), &size);
  if (column.sort_state == 0) return size.cx;
  return std::min(static_cast<int>(size.cx), column.pixel_width - 2 * margin - sort_mark_width);
}

void filelist_column_window_t::paint() {
  // Both drawing callbacks need the widths, one to place the sort mark and the other to cut off
  // the name, so they are measured beforehand in the back buffer's DC with the header font.
  HDC measure = back_dc.dc.get();
  HGDIOBJ measure_font = ::SelectObject(measure, font.get());
  int widths[column_count];
  for (int i = 0; i < column_count; ++i) widths[i] = text_width(measure, items[i]);
  ::SelectObject(measure, measure_font);

  // The first callback draws the shapes with Direct2D, the second the names with GDI.
  paint_back_buffered(
      back_dc,
      [&](ID2D1RenderTarget* target, const RECT& client) {
        fill_rect(target, &client, get_def_rt_brush(false, color_t::back));
        paint_progress(target);
        int on = -1;
        // The pressed look lasts only while the pointer is over the pressed column, which is also
        // where a release would count as a click.
        const bool on_pressed = press == body && hit_test(last_x, last_y, &on) == body && on == press_column;
        for (int i = 0; i < column_count; ++i) {
          if (!items[i].shown) continue;
          RECT rc;
          get_rect(i, &rc);
          // While a body is pressed no other column shows a hover, not even the one under the
          // pointer.
          if (press == body) {
            if (i == press_column && on_pressed) fill_rect(target, &rc, get_def_rt_brush(true, color_t::hover));
          } else if (i == press_column) {
            fill_rect(target, &rc, get_def_rt_brush(true, color_t::hover));
          } else if (i == hover_column) {
            fill_rect(target, &rc, get_def_rt_brush(false, color_t::hover));
          }
        }
        for (int i = 0; i < column_count; ++i) {
          if (!items[i].shown || items[i].sort_state == 0) continue;
          RECT rc;
          get_rect(i, &rc);
          // Starts behind the drawn part of the name, so it follows a short name directly; the
          // limit in text_width() keeps it inside the column.
          RECT mark = {rc.left + widths[i] + 2 * margin, margin, 0, client.bottom - margin};
          mark.right = mark.left + sort_mark_width;
          fill_triangle(target, &mark, items[i].sort_state == 1 ? 1 : 3);
        }
        int last_order = -1;
        for (int i = 0; i < column_count; ++i) {
          if (!items[i].shown) continue;
          // The highest order among the shown columns; the drop mark below needs it to tell a gap
          // before a column from the one at the end.
          last_order = std::max(last_order, items[i].order);
          // The leftmost position has no neighbour to be separated from.
          if (items[i].order == 0) continue;
          RECT rc;
          get_rect(i, &rc);
          draw_line(target, rc.left, margin, rc.left, client.bottom - margin);
        }
        if (drop_pos >= 0) {
          // The default place is the right end of the header, for a drop behind the last shown
          // column. Any earlier gap moves the bar to the left edge of the column that now has that
          // order.
          RECT bar = {client.right - 4, 0, client.right, client.bottom};
          const int at = get_idx(drop_pos);
          if (drop_pos <= last_order && at >= 0) {
            get_rect(at, &bar);
            bar.right = bar.left + 4;
          }
          fill_rect(target, &bar, get_def_rt_brush(false, color_t::white));
        }
      },
      [&](HDC dc, const RECT& client) {
        HGDIOBJ old_font = ::SelectObject(dc, font.get());
        int old_mode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF old_color = ::SetTextColor(dc, RGB(255, 255, 255));
        for (int i = 0; i < column_count; ++i) {
          if (!items[i].shown) continue;
          RECT rc;
          get_rect(i, &rc);
          RECT text = {rc.left + 1 + margin, 0, rc.right - margin, client.bottom};
          // Keeps a long name of a sorted column from running under its mark.
          if (items[i].sort_state != 0) text.right = std::min(text.right, text.left + widths[i]);
          ::DrawTextW(dc, items[i].name.c_str(), static_cast<int>(items[i].name.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        ::SetTextColor(dc, old_color);
        ::SetBkMode(dc, old_mode);
        ::SelectObject(dc, old_font);
      });
}

// Draws two bars over the cell of the sorted column, sized by the view's two loading counters.
void filelist_column_window_t::paint_progress(ID2D1RenderTarget* target) {
  int sorted = -1;
  // At most one column has a sort state, since set_sort() clears them all first; without one,
  // sorted stays -1 and the test below returns.
  for (int i = 0; i < column_count && sorted < 0; ++i)
    if (items[i].sort_state != 0) sorted = i;
  // The name and the folder are known at once; the other columns wait for the information loaders.
  if (sorted <= 0 || sorted == 2 || !items[sorted].shown) return;
  const filelist_view_t* view = owner ? owner->view.get() : nullptr;
  if (!view) return;
  const int64_t n = static_cast<int64_t>(view->items.size());
  // Also catches an empty list, where 0 >= 0 returns before the divisions by n. Once loading is
  // complete, the timer that set_sort() started has nothing more to repaint and is stopped here.
  if (view->info_count >= n) {
    ::KillTimer(handle.get(), 1);
    return;
  }
  RECT cell;
  get_rect(sorted, &cell);
  // 64 bits, so that width times count can't overflow. With a width of 120 and 200 items, 50 fast
  // ones give a bar of 30 and 20 full ones a bar of 12.
  const int64_t width = cell.right - cell.left;
  RECT fast = cell, full = cell;
  fast.right = cell.left + static_cast<int>(width * view->fast_info_count / n);
  full.right = cell.left + static_cast<int>(width * view->info_count / n);
  fill_rect(target, &fast, get_def_rt_brush(false, color_t::special));
  // Drawn second, so it covers the start of the fast bar.
  fill_rect(target, &full, get_def_rt_brush(false, color_t::hover));
}

}  // namespace g_t
