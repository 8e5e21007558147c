// What lies under a client point of the file-list view, and selecting items. UI thread.
#include <algorithm>

#include "core/base/cs.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

// Finds the item and part under a client point, and changes which items are selected. hit_test
// walks the layout of the current mode from the first shown row or column, and sets the index only
// when it returns a part of an item. Selection lives in each item's flag plus the span
// select_first to select_last. The span may be wider than the selection but has to cover it,
// because unselect_all clears flags only inside it.
filelist_view_t::hit_t filelist_view_t::hit_test(int x, int y, int* index) {
  *index = -1;
  if (x < 0 || y < 0 || x >= list_item_width || y >= client_height) return hit_outside;
  int n = static_cast<int>(items.size());
  const int M = margin, P = spacing, L = line_height, S = thumb_size;
  if (mode == icon_mode) {
    int cols = get_w_count(), w = get_item_width(), top = 0;
    for (int row = v_bar() ? v_bar()->pos : 0; row < static_cast<int>(icon_heights.size()); ++row) {
      const icon_mode_height_t& rec = icon_heights[row];
      int height = icon_row_height(rec, true);
      if (y < top + height) {
        for (int c = 0; c < cols; ++c) {
          int left = get_icon_xoff(c);
          if (x < left || x >= left + w) continue;
          int i = cols * row + c;
          // The last row may be partly filled, and its free cells count as empty space.
          if (i >= n) return hit_none;
          int xr = x - left, yr = y - top, h = static_cast<int>(rec.current);
          if (M < xr && xr <= S + M + 2 * P) {
            if (M < yr && yr <= M + 2 * P + h) {
              *index = i;
              return hit_picture;
            }
            // The name box lies right below the picture box. With M 4, P 2, h 100, L 16 and two
            // name lines, the picture takes yr 5 to 108 and the name 109 to 143.
            if (M + 2 * P + h < yr && yr < M + 4 * P + h + items[i]->name_lines * L) {
              *index = i;
              return hit_name;
            }
          }
          return hit_none;
        }
        return hit_none;
      }
      top += height;
    }
    return hit_none;
  }
  int R = get_item_height();
  if (mode == list_mode) {
    // Called before list_columns is read, and its result bounds the walk over the shown columns.
    int r = list_rows(), first = h_bar() ? h_bar()->pos : 0, shown = update_list_mode_columns(first), left = 0;
    for (int c = first; c < first + shown; ++c) {
      int width = list_columns[c];
      if (x < left + width) {
        if (y >= R * r) return hit_none;
        // Items run down each column first: with r 10, column 2 and y 45 at R 20 give item 22.
        int i = r * c + y / R;
        if (i >= n) return hit_none;
        int xr = x - left;
        *index = i;
        // Both limits stop short of the gap between columns, so a long name never claims it.
        if (xr < std::min(L + P, width - column_gap)) return hit_picture;
        if (xr < std::min(items[i]->name_width + 3 * P + L, width - column_gap)) return hit_name;
        *index = -1;
        return hit_none;
      }
      left += width;
    }
    return hit_none;
  }
  // Report mode: the cells are the column header's columns, in the view's coordinates.
  int i = (v_bar() ? v_bar()->pos : 0) + y / R;
  if (i >= n) return hit_none;
  filelist_column_window_t* header = flw ? flw->column_window.get() : nullptr;
  RECT cell = {0, 0, list_item_width, client_height};
  if (header) header->get_rect(0, &cell);
  if (cell.left <= x && x < cell.right) {
    *index = i;
    if (x < cell.left + P + L) return hit_picture;
    if (x < cell.left + items[i]->name_width + P + L) return hit_name;
    *index = -1;
    // Space right of the name counts as empty, so a press there starts a band instead of a drag.
    return hit_none;
  }
  static const struct {
    int column;
    hit_t hit;
  } details[] = {{1, hit_type}, {2, hit_folder}, {3, hit_created}, {4, hit_written}, {5, hit_size}};
  for (const auto& d : details) {
    if (!header) break;
    header->get_rect(d.column, &cell);
    // A column with an empty cell is passed over.
    if (cell.left < cell.right && cell.left <= x && x < cell.right) {
      *index = i;
      return d.hit;
    }
  }
  return hit_none;
}

void filelist_view_t::select_item(int i, bool, bool extend, bool add) {
  int n = static_cast<int>(items.size());
  if (i < 0 || i >= n) return;
  // Extending wins when both flags are set, so Ctrl+Shift acts like Shift.
  if (!extend && !add) {
    for (item_t* it : items) it->selected = 0;
    items[i]->selected = 1;
    anchor_index = focus_index = select_first = select_last = i;
  } else if (!extend) {
    // The input code toggles the item itself; here only the span gets ends and the focus moves.
    if (select_first == -1) select_first = focus_index != -1 ? focus_index : i;
    if (select_last == -1) select_last = focus_index != -1 ? focus_index : i;
    anchor_index = focus_index = i;
  } else {
    for (item_t* it : items) it->selected = 0;
    // Without an anchor the range starts at the first item; the span records that end, so that
    // unselect_all sees a span and clears it.
    int from = anchor_index < 0 ? 0 : anchor_index;
    // The item may lie on either side of the anchor: anchor 8 and item 5 select 5 to 8. The anchor
    // stays put, so the next extension turns on the same item.
    int lo = std::min(from, i), hi = std::max(from, i);
    for (int k = lo; k <= hi; ++k) items[k]->selected = 1;
    select_first = lo;
    select_last = hi;
    focus_index = i;
  }
  scroll_into_view(i);
  update_scroll_pos();
  start_load_info_select();
}

void filelist_view_t::unselect_all() {
  int n = static_cast<int>(items.size());
  // With no span recorded, only the focused item can be cleared.
  if (select_first == -1 || select_last == -1) {
    if (focus_index >= 0 && focus_index < n) items[focus_index]->selected = 0;
  } else {
    // Clamped because the list may have become shorter since the span was set.
    for (int k = std::max(0, select_first); k <= std::min(n - 1, select_last); ++k) items[k]->selected = 0;
    select_first = select_last = -1;
    // The next click on an item counts as a first click again and does not rename.
    edit_index = -1;
  }
  start_load_info_select();
}

}  // namespace g_t
