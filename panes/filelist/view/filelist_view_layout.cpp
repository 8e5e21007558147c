// Geometry of the file-list view in its three modes and how the pane's scroll bars map onto it. UI thread.
#include <algorithm>
#include <windows.h>
#include <cmath>

#include <mmsystem.h>

#include "core/base/cs.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/ui_clock.h"

namespace g_t {

// Null when the view has no pane or the pane has no such bar, so every use has to allow for null.
scrollbar_t* filelist_view_t::v_bar() const { return flw ? flw->v_scroll.get() : nullptr; }
scrollbar_t* filelist_view_t::h_bar() const { return flw ? flw->h_scroll.get() : nullptr; }

int filelist_view_t::pane_width() const {
  // Without a pane the view's own item width stands in. Otherwise this is the whole client area of
  // the pane, from which callers take off the bar's thickness themselves.
  if (!flw) return list_item_width;
  RECT rc;
  ::GetClientRect(flw->hwnd(), &rc);
  return rc.right;
}

namespace {
int pos_of(scrollbar_t* bar) { return bar ? bar->pos : 0; }
// Moves a bar without telling its parent.
void set_quietly(scrollbar_t* bar, int position) {
  if (!bar) return;
  // The valid positions are 0 to size - 1, so the size must be at least 1 for the clamp to be
  // defined.
  bar->pos = std::clamp(position, 0, bar->size - 1);
  ::InvalidateRect(bar->hwnd(), nullptr, FALSE);
}
}  // namespace

int filelist_view_t::get_item_width() const {
  return mode == icon_mode ? thumb_size + 2 * (margin + spacing) : list_item_width;
}

int filelist_view_t::get_item_height() const {
  // The height of a cell with a square picture and four name lines. With a thumbnail of 128,
  // margin 4, spacing 2 and line height 16 it is 208, the same as icon_row_height gives for such a
  // row; real rows may be taller or shorter.
  if (mode == icon_mode) return thumb_size + 2 * margin + 4 * spacing + 4 * line_height;
  return std::max(1, line_height + 2 * spacing);
}

int filelist_view_t::get_w_count() const {
  if (mode != icon_mode) return 1;
  // At least one column even if a cell is wider than the view, since callers divide by this count.
  return std::max(1, list_item_width / get_item_width());
}

int filelist_view_t::get_icon_xoff(int c) const {
  int w = get_item_width();
  // Only a thumb_count of -1 spreads the spare width; otherwise cells stand edge to edge from the
  // left.
  if (thumb_count != -1) return w * c;
  int cols = get_w_count();
  int spare = std::max(0, list_item_width - cols * w);
  // Half a share goes before the first column and a full share between columns. A width of 1000
  // with three cells of 300 puts them at 16, 349 and 682. Multiplying by c before dividing keeps
  // rounding errors from adding up.
  return w * c + (spare / cols) / 2 + (spare * c) / cols;
}

// Counts whole rows only, and never fewer than one because it serves as a divisor.
int filelist_view_t::list_rows() const { return std::max(1, client_height / get_item_height()); }

int filelist_view_t::get_left_top_index() const {
  switch (mode) {
    case icon_mode: return get_w_count() * pos_of(v_bar());
    // In list mode the horizontal bar counts columns, each holding list_rows() items; in the other
    // modes the vertical bar counts rows.
    case list_mode: return list_rows() * pos_of(h_bar());
    case report_mode: return pos_of(v_bar());
  }
  return 0;
}

int filelist_view_t::icon_row_height(const icon_mode_height_t& row, bool current) const {
  // Scroll ranges are worked out from the target heights so that they do not change while current
  // is still on its way there.
  int picture = current ? static_cast<int>(row.current) : row.target;
  return std::max(1, picture + row.lines * line_height + 2 * (margin + 2 * spacing));
}

std::vector<filelist_view_t::icon_mode_height_t> filelist_view_t::calc_icon_mode_heights(int s,
                                                                                       bool minus_scroll_bar) const {
  scrollbar_t* v = v_bar();
  int width = pane_width() - (minus_scroll_bar && v ? v->calc_size() : 0);
  int cols = std::max(1, width / get_item_width());
  int n = static_cast<int>(items.size());
  int rows = (n + cols - 1) / cols;
  // Existing rows are copied by row number so that each keeps its current height, while added rows
  // start at s. Only target and lines are worked out anew below.
  std::vector<icon_mode_height_t> result(icon_heights.begin(),
                                         icon_heights.begin() + std::min<size_t>(rows, icon_heights.size()));
  icon_mode_height_t fresh;
  fresh.current = static_cast<float>(s);
  result.resize(rows, fresh);
  // The tallest picture whose row, with four name lines, still fits the view: a client height of
  // 600 with margin 4, spacing 2 and line height 16 leaves 520.
  int portrait_limit = std::max(1, client_height - 2 * (margin + 2 * (spacing + line_height)));
  for (int row = 0; row < rows; ++row) {
    int target = 0, lines = 0;
    for (int i = row * cols; i < std::min(n, (row + 1) * cols); ++i) {
      const item_t* it = items[i];
      int h = s;
      // Items that fail this test count as square. Otherwise the height follows the thumbnail's
      // proportions: 300 by 450 at s = 200 gives 300, and nothing goes beyond 2 * s = 400.
      if (s >= 64 && it->thumb_is_new && it->thumb.entry && it->thumb_w > 0) {
        h = static_cast<int>(static_cast<int64_t>(it->thumb_h) * s / it->thumb_w);
        if (thumb_count != -1) h = std::min(h, portrait_limit);
        h = std::min(h, 2 * s);
      }
      target = std::max(target, h);
      // A name_lines of zero reserves four lines.
      lines = std::max(lines, it->name_lines ? it->name_lines : 4);
    }
    result[row].target = s < 64 ? s : target;
    result[row].lines = lines;
  }
  return result;
}

void filelist_view_t::update_list_mode_columns() {
  lock_t hold(lock);  // the loaders read the widths for their repaint rectangles
  int n = static_cast<int>(items.size()), r = list_rows();
  // Zero marks a width as not yet measured; list_column_width fills it in on demand. The division
  // rounds up, so 45 items in rows of 20 make 3 columns.
  list_columns.assign((n + r - 1) / r, 0);
}

int filelist_view_t::list_column_width(int c) {
  if (list_columns[c] != 0) return list_columns[c];
  lock_t hold(lock);
  int r = list_rows(), n = static_cast<int>(items.size()), width = 0;
  for (int i = c * r; i < std::min(n, (c + 1) * r); ++i) {
    item_t* it = items[i];
    // The text width is stored in the item, so it survives a reset of the column widths and is
    // shared with update_scroll_range.
    if (it->name_width < 1) it->name_width = calc_text_width(it->path.disp_name.c_str());
    width = std::max(width, 3 * spacing + line_height + column_gap + it->name_width);
  }
  // The last column may exceed the limit, as no other column follows it.
  if (c + 1 < static_cast<int>(list_columns.size())) width = std::min(width, max_column_width);
  return list_columns[c] = width;
}

int filelist_view_t::update_list_mode_columns(int first) {
  if (mode != list_mode) return 0;
  // The functions called below take the same lock, and release_resources already holds it when
  // calling here, so it has to be recursive.
  lock_t hold(lock);
  int r = list_rows(), n = static_cast<int>(items.size());
  if (list_columns.size() != static_cast<size_t>((n + r - 1) / r)) update_list_mode_columns();
  int columns = static_cast<int>(list_columns.size()), x = 0, count = 0;
  // Counts the columns from first on that the view reaches, including one cut off at the right
  // edge, and measures only those.
  for (int c = std::max(0, first); c < columns && x <= list_item_width; ++c) {
    x += list_column_width(c);
    ++count;
    if ((c + 1) * r >= n) break;
  }
  // Once the end of the list is in view, the bar's range can be made exact. With 10 columns, of
  // which the 3 from column 7 on fit, the size becomes 8 and the last position 7.
  if (x <= list_item_width && first + count == columns && h_bar()) h_bar()->set_size(columns - count + 1);
  return count;
}

void filelist_view_t::update_scroll_range(bool) {
  if (mw) mw->cancel_command();
  // Saved before the bars change, and used at the end to bring the same item back to the top. A
  // run that shows or hides a bar stops right after the relayout and leaves the rest to the run
  // this causes.
  int k = top_index;
  scrollbar_t *v = v_bar(), *h = h_bar();
  auto relayout = [this] {
    if (flw) flw->layout();
  };
  int n = static_cast<int>(items.size());
  if (mode == icon_mode) {
    if (h && h->visible) {
      h->show(false);
      relayout();
      return;
    }
    // Tried first at the full pane width. Only if that overflows are the rows laid out again
    // beside a bar, which can mean fewer columns and so more rows.
    std::vector<icon_mode_height_t> heights = calc_icon_mode_heights(thumb_size, false);
    int64_t sum = 0;
    for (const auto& row : heights) sum += icon_row_height(row, false);
    if (sum > client_height) {
      icon_heights = calc_icon_mode_heights(thumb_size, true);
      int rows = static_cast<int>(icon_heights.size()), fit = 0, used = 0;
      // Counts from the end how many rows fill the last screen. With 10 rows of which the last 3
      // fit, the size is 8 and position 7 shows them. If not even the last row fits, the min keeps
      // the size at 10.
      for (int row = rows - 1; row >= 0; --row) {
        used += icon_row_height(icon_heights[row], false);
        if (used > client_height) break;
        ++fit;
      }
      if (v) {
        v->set_size(std::min(rows, rows + 1 - fit));
        if (!v->visible) {
          v->show(true);
          relayout();
          return;
        }
      }
    } else {
      icon_heights = heights;
      if (v) {
        v->set_size(1);
        if (v->visible) {
          v->show(false);
          relayout();
          return;
        }
      }
    }
    layout_time = ui_now();
  } else if (mode == list_mode) {
    if (v && v->visible) {
      v->show(false);
      relayout();
      return;
    }
    // Whether the columns need more than the client width, measured with the bar's height given back.
    int r = std::max(1, (client_height + (h && h->visible ? h->calc_size() : 0)) / get_item_height());
    bool wider = false;
    if (n > r) {
      int x = 0, columns = (n + r - 1) / r;
      // The cached columns may be based on a different row count, so widths are added up here by
      // the same rule as in list_column_width; keep the two in step. The loop ends as soon as the
      // view is exceeded, which spares measuring the remaining names.
      for (int c = 0; c < columns && !wider; ++c) {
        int width = 0;
        for (int i = c * r; i < std::min(n, (c + 1) * r); ++i) {
          item_t* it = items[i];
          if (it->name_width < 1) it->name_width = calc_text_width(it->path.disp_name.c_str());
          width = std::max(width, 3 * spacing + line_height + column_gap + it->name_width);
        }
        if (c + 1 < columns) width = std::min(width, max_column_width);
        x += width;
        wider = x > list_item_width;
      }
    }
    if (h) {
      if (!wider && h->visible) {
        h->show(false);
        relayout();
        return;
      }
      if (wider && !h->visible) {
        h->show(true);
        relayout();
        return;
      }
      update_list_mode_columns();
      // A provisional upper bound; update_list_mode_columns(first) shortens it when the last
      // column comes into view.
      h->set_size(wider ? static_cast<int>(list_columns.size()) : 1);
    }
  } else {
    // Each bar is tested with the room the other one would take; one change per run, since WM_SIZE to
    // the pane runs this again.
    filelist_column_window_t* header = flw ? flw->column_window.get() : nullptr;
    const int R = get_item_height();
    int thick_h = h && h->visible ? h->calc_size() : 0, thick_v = v && v->visible ? v->calc_size() : 0;
    // The room there would be with neither bar shown, from which both needs are then decided.
    int width = list_item_width + thick_v, height = client_height + thick_h;
    auto wider = [header](int w) { return header && header->is_h_scroll(w); };
    bool need_v = std::max(1, height / R) < n, need_h = wider(width);
    // One bar can make the other necessary. With rows of 20 and a height of 400, 20 items fit, but
    // a horizontal bar of 15 leaves 19 rows and calls for the vertical one too.
    if (need_v && !need_h && v) need_h = wider(width - v->calc_size());
    if (need_h && !need_v && h) need_v = std::max(1, (height - h->calc_size()) / R) < n;
    if (h && h->visible != need_h) {
      h->show(need_h);
      relayout();
      return;
    }
    if (v && v->visible != need_v) {
      v->show(need_v);
      relayout();
      return;
    }
    // The last position shows a full screen: 100 items with 19 rows give 82 positions, the last
    // showing items 81 to 99.
    if (v) v->set_size(need_v ? n - list_rows() + 1 : 1);
    if (h) {
      int over = 0;
      if (need_h) {
        for (int i = 0; i < filelist_column_window_t::column_count; ++i)
          if (header->items[i].shown) over += header->items[i].pixel_width;
        over -= list_item_width;
      }
      // One position more than the steps the overflow takes, so that the last step shows the right end.
      const int step = header ? std::max(1, header->scroll_step) : 1;
      // An overflow of 250 with steps of 100 takes 3 steps, hence 4 positions. A size of 1 leaves
      // only position 0.
      h->set_size(over > 0 ? (over + step - 1) / step + 1 : 1);
    }
  }
  show_item(k);
  if (flw) ::InvalidateRect(flw->hwnd(), nullptr, FALSE);
}

void filelist_view_t::update_columns(int flags) {
  if (mode != report_mode) return;
  // Bit 4 is the folder column: its text bitmaps were cut to the old width.
  if (flags & 4) {
    // The texture and its view are dropped together under the lock. The update_scroll_pos call
    // below then recomputes the budget, which depends on the folder width, and wakes the loaders.
    lock_t hold(lock);
    for (item_t* item : items) {
      item->folder_tex.release();
      item->folder_srv.reset();
    }
  }
  update_scroll_pos();
}

void filelist_view_t::update_scroll_pos(bool) {
  if (mw) mw->cancel_command();
  // The editor stays where it was placed while its item moves away under it.
  cancel_edit_name();
  // Comes before wake_loaders so that the loaders wake to the new ranges and scan start. It reads
  // the bars directly and does not rely on top_index, which is set only afterwards.
  release_resources();
  top_index = get_left_top_index();
  // Other items may now lie under the pointer, so the old hover result no longer holds.
  hover_hit = hit_outside;
  hover_index = -1;
  layout_time = ui_now();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  wake_loaders();
}

void filelist_view_t::show_item(int i) {
  switch (mode) {
    case icon_mode:
      // Turns the item into the bar's unit and puts its row or column first, even if it was
      // already visible; scroll_into_view moves only as far as needed.
      if (v_bar()) v_bar()->set_pos(i / get_w_count(), true);
      break;
    case list_mode:
      if (h_bar()) h_bar()->set_pos(i / list_rows(), true);
      break;
    case report_mode:
      if (v_bar()) v_bar()->set_pos(i, true);
      break;
  }
}

bool filelist_view_t::is_column_shown_from(int first, int col) {
  // The first column counts as shown even when it is wider than the view. Any other counts once
  // its left edge is inside, so a partly cut column is enough; a column before first is never
  // shown.
  if (col == first) return true;
  int x = 0;
  for (int c = first; c < static_cast<int>(list_columns.size()); ++c) {
    if (c == col) return x < list_item_width;
    x += list_column_width(c);
    if (x >= list_item_width) return false;
  }
  return false;
}

// Only the bar is moved here. The top index, the budget and the loaders stay as they were until
// update_scroll_pos runs.
void filelist_view_t::scroll_into_view(int i) {
  if (mode == icon_mode) {
    scrollbar_t* v = v_bar();
    if (!v) return;
    int position = v->pos, row = i / get_w_count(), t = 0, used = 0;
    // Rows differ in height, so the whole rows visible from the present position are counted one
    // by one; a single oversized row still counts as one.
    for (int r = position; r < static_cast<int>(icon_heights.size()); ++r) {
      used += icon_row_height(icon_heights[r], false);
      if (used > client_height) break;
      ++t;
    }
    t = std::max(1, t);
    if (row <= position) position = row;
    else if (row >= position + t) position = row - t + 1;
    set_quietly(v, position);
  } else if (mode == list_mode) {
    scrollbar_t* h = h_bar();
    if (!h) return;
    int r = list_rows();
    // Both the test and the search below read the column widths, so the table must match the item
    // count first.
    if (list_columns.size() != static_cast<size_t>((items.size() + r - 1) / r)) update_list_mode_columns();
    int col = i / r, position = h->pos;
    if (is_column_shown_from(position, col)) return;
    if (col < position) {
      position = col;
    } else {
      position = 0;
      // Walks left until the column would drop out of view and settles one to the right, the
      // smallest scroll that shows it. With columns of 300, a view of 800 and column 5, starting
      // at 2 fails and the position becomes 3.
      for (int c = col; c >= 0; --c) {
        if (!is_column_shown_from(c, col)) {
          position = c + 1;
          break;
        }
      }
    }
    set_quietly(h, position);
  } else {
    scrollbar_t* v = v_bar();
    if (!v) return;
    int t = list_rows(), position = v->pos;
    // An item above goes to the top and one below to the last whole row: from position 10 with 20
    // rows, item 35 gives position 16.
    if (i <= position) position = i;
    else if (i >= position + t) position = i - t + 1;
    set_quietly(v, position);
  }
}

}  // namespace g_t
