// The folder tree's metrics, scroll ranges, display rows with the sticky chain, name widths, hit test
// and keeping an item in view. UI thread; the display list is written under the program-wide lock.
#include <windows.h>

#include <algorithm>

#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

using item_t = tree_view_t::item_t;

namespace {

// How names are measured: as the rows draw them.
constexpr UINT name_format = DT_SINGLELINE | DT_VCENTER | DT_HIDEPREFIX;

}  // namespace

void tree_view_t::change_dpi(int new_dpi) {
  toolkit_window_t::change_dpi(new_dpi);
  pad_y = scale(2);
  indent = scale(8);
  pin_width = scale(24);
  box_width = scale(16);
  font.set(scale(18));
  font_bold.set(scale(18), 700);
  img_list = filesys_t::get_img_list(get_font_height(font.get()));
  if (tooltips) tooltips->change_dpi(new_dpi);
  {
    // Widths measured at the old size would be wrong at the new one; the icon thread reads the height.
    lock_t lock(cs_t::inst());
    text_height = get_font_height(font.get());
    for (item_t* item : flat_list) item->name_width = item->name_width_bold = 0;
  }
  update_disp_name_width();
  // Icons loaded as handles for the old height are loaded again.
  wake_icon_threads();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

int tree_view_t::get_h_count() const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  return rc.bottom / get_item_height();
}

int tree_view_t::item_extent(item_t* item) {
  const bool bold = is_bold_item(item);
  int& width = bold ? item->name_width_bold : item->name_width;
  if (width == 0)
    width = text_width(back_dc.dc.get(), bold ? font_bold.get() : font.get(), item->path.disp_name, text_height,
                       name_format);
  return (item->is_pin ? 2 * pin_width : pin_width) + item->level * indent + box_width + width;
}

void tree_view_t::update_scroll_range() {
  tw->mw->cancel_command();
  scrollbar_t* vbar = tw->v_scrollbar.get();
  scrollbar_t* hbar = tw->h_scrollbar.get();
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int vt = vbar->calc_size(), ht = hbar->calc_size();
  const int area_w = rc.right + (vbar->visible ? vt : 0);
  const int area_h = rc.bottom + (hbar->visible ? ht : 0);
  const int row_h = get_item_height();
  const int count = static_cast<int>(flat_list.size());
  int widest = 0;
  for (item_t* item : flat_list) widest = std::max(widest, item_extent(item));

  bool need_v = count > area_h / row_h;
  bool need_h = widest > area_w;
  // One bar takes space from the other's direction.
  if (need_v && !need_h)
    need_h = widest > area_w - vt;
  else if (need_h && !need_v)
    need_v = count > (area_h - ht) / row_h;

  // One bar changes per pass; the frame's new layout resizes this window, which runs this again.
  if (need_v != vbar->visible || need_h != hbar->visible) {
    if (need_v != vbar->visible)
      vbar->show(need_v);
    else
      hbar->show(need_h);
    RECT frame;
    ::GetClientRect(tw->hwnd(), &frame);
    ::SendMessageW(tw->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(frame.right, frame.bottom));
    return;
  }
  const int rows = std::max(static_cast<int>(rc.bottom) / row_h, 1);
  vbar->set_size(std::max(count - rows + 1, 1));
  const int over = widest - rc.right;
  hbar->set_size(std::max(over > 0 ? (over + indent - 1) / indent + 1 : 1, 1));
  update_scroll_pos();
}

void tree_view_t::update_scroll_pos() {
  tw->mw->cancel_command();
  update_display();
  const int count = static_cast<int>(flat_list.size());
  const int pos = tw->v_scrollbar->pos;
  {
    lock_t lock(cs_t::inst());
    fast_load_centre = (pos + std::min(count, std::max(get_h_count(), 1) + pos)) / 2;
    fast_load_step = 0;
  }
  wake_icon_threads();
  hover_hit = hit_none;
  hover_row = -1;
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void tree_view_t::update_display() {
  {
    lock_t lock(cs_t::inst());
    const int count = static_cast<int>(flat_list.size());
    const int pos = std::min(tw->v_scrollbar->pos, count);
    const int rows = std::max(get_h_count(), 0);
    const int shown = std::min(rows, count - pos);
    for (item_t* item : disp_list) item->disp_row = -1;
    disp_list.assign(flat_list.begin() + pos, flat_list.begin() + pos + shown);
    const int size = static_cast<int>(disp_list.size());

    // The desktop and the chain to the current folder stay at the top edge while scrolled past...
    const int top = top_sticky_count(pos, size);
    for (int i = 0, written = 0; written < top; ++i) {
      item_t* item = flat_list[static_cast<size_t>(i)];
      if (i == 0 || item->is_current_or_parent()) disp_list[static_cast<size_t>(written++)] = item;
    }
    // ...and at the bottom edge while they lie below the rows.
    {
      int written = 0;
      for (int i = count - 1; i >= 1 && i >= pos + rows - written && written < size; --i) {
        item_t* item = flat_list[static_cast<size_t>(i)];
        if (item->is_current_or_parent()) disp_list[static_cast<size_t>(size - 1 - written++)] = item;
      }
    }
    first_fixed_row = -1;
    last_fixed_row = -1;
    for (int r = 0; r < size; ++r) {
      item_t* item = disp_list[static_cast<size_t>(r)];
      item->disp_row = r;
      if (item->flat_index == r + pos) {
        if (first_fixed_row < 0) first_fixed_row = r;
        last_fixed_row = r;
      }
    }
    if (first_fixed_row < 0) {
      first_fixed_row = 0;
      last_fixed_row = size - 1;
    }
    if (press_row >= size) press_row = -1;
  }
  update_disp_name_width();
}

int tree_view_t::top_sticky_count(int pos, int size) const {
  if (pos <= 0) return 0;
  const int count = static_cast<int>(flat_list.size());
  int written = 0;
  // An item whose own row the rows written so far cover joins them, as does the row it covers next.
  for (int i = 0; i < count && i < pos + written && written < size; ++i)
    if (i == 0 || flat_list[static_cast<size_t>(i)]->is_current_or_parent()) ++written;
  return written;
}

void tree_view_t::keep_out_of_sticky_rows(std::initializer_list<const item_t*> items) {
  int pos = tw->v_scrollbar->pos;
  {
    lock_t lock(cs_t::inst());
    const int count = static_cast<int>(flat_list.size());
    const int rows = std::max(get_h_count(), 0);
    // A chain item under the rows at the top would push itself down over the rows below it, so that a
    // row shown a moment ago vanishes and another folder's name takes its place.
    auto covered = [&](int at) {
      const int top = top_sticky_count(at, std::min(rows, count - at));
      for (const item_t* item : items)
        if (item && item->flat_index >= at && item->flat_index < at + top) return true;
      return false;
    };
    while (pos > 0 && covered(pos)) --pos;
  }
  if (pos != tw->v_scrollbar->pos) tw->v_scrollbar->set_pos(pos);
}

void tree_view_t::update_disp_name_width() {
  lock_t lock(cs_t::inst());
  HDC dc = back_dc.dc.get();
  for (item_t* item : disp_list) {
    if (item->name_width == 0)
      item->name_width = text_width(dc, font.get(), item->path.disp_name, text_height, name_format);
    if (item->name_width_bold == 0)
      item->name_width_bold = text_width(dc, font_bold.get(), item->path.disp_name, text_height, name_format);
  }
}

tree_view_t::hit_t tree_view_t::hit_test(int x, int y, int* row) const {
  *row = -1;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return hit_none;
  const int r = y / get_item_height();
  if (r >= static_cast<int>(disp_list.size())) return hit_below;
  const int w = rc.right;
  if (x >= w - pin_width) {
    *row = r;
    return hit_pin;
  }
  const int xs = x + tw->h_scrollbar->pos * indent;
  const int tx = disp_list[static_cast<size_t>(r)]->level * indent;
  if (xs >= tx && xs < tx + box_width) {
    *row = r;
    return hit_triangle;
  }
  if (xs >= tx + box_width) {
    *row = r;
    return hit_label;
  }
  return hit_none;
}

bool tree_view_t::is_pin_draw(const item_t* item, int row) const {
  const bool shown = item->is_pin || press_row == row || (hover_row == row && press_hit == hit_none);
  if (!shown) return false;
  if (item->path.is_pl_item && item->path.pl_item) {
    lock_t lock(cs_t::inst());
    if (item->path.pl_item->is_window_child()) return false;
  }
  return true;
}

void tree_view_t::show_item(const wchar_t* text) {
  const int pos = tw->v_scrollbar->pos;
  for (size_t i = 0; i < flat_list.size(); ++i) {
    if (!same_path_text(flat_list[i]->path.path.c_str(), text)) continue;
    const int index = static_cast<int>(i);
    if (index < pos + first_fixed_row)
      tw->v_scrollbar->set_pos(index - first_fixed_row);
    else if (index > pos + last_fixed_row)
      tw->v_scrollbar->set_pos(index - last_fixed_row);
    return;
  }
}

bool tree_view_t::in_client(int x, int y) const {
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  return x >= 0 && y >= 0 && x < rc.right && y < rc.bottom;
}

}  // namespace g_t
