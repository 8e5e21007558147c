// The playlist view's rows: building them from the tree, the display rows with the sticky chain, the
// scroll ranges and positions, name widths and the hit test. UI thread; rows change under the view's
// lock, which the icon threads take to read them.
#include <windows.h>

#include <algorithm>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "panes/playlist/playlist_icon_threads.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"

namespace g_t {

namespace {

// How names are measured: as the rows draw them.
constexpr UINT name_format = DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;

// The marks a plain row shows: a pin and a play mode other than "next".
int set_marks(const pl_item_t* node) { return (node->is_pin ? 1 : 0) + (node->play_mode != 0 ? 1 : 0); }

}  // namespace

// True only for a node with a path that is not a folder. Playlists and folders therefore both get
// a triangle and a shuffle mark. The cast is there because is_folder is called on a non-const
// path.
bool playlist_view_t::is_file_entry(const pl_item_t* node) {
  return node->is_path_assign && !const_cast<pl_item_t*>(node)->path.is_folder();
}

// Walks up from the playing node, so the playing node and its ancestors are bold, and nothing is
// when nothing plays.
bool playlist_view_t::is_bold(const pl_item_t* node) const {
  for (const pl_item_t* n = pl_window_links_t::playing_node(wid); n; n = n->parent)
    if (n == node) return true;
  return false;
}

// Sticky rows are the playing node and, if that is a file entry, its direct parent; higher
// ancestors are not. The index must be valid in rows.
bool playlist_view_t::is_sticky_row(int index) const {
  const pl_item_t* playing = pl_window_links_t::playing_node(wid);
  if (!playing) return false;
  const pl_item_t* node = rows[static_cast<size_t>(index)];
  if (node == playing) return true;
  for (pl_item_t* child : *node)
    if (child == playing && !child->is_placeholder && is_file_entry(child)) return true;
  return false;
}

// Counted in rows, whereas h_pos counts indent steps and is multiplied by indent to get pixels.
int playlist_view_t::v_pos() const { return plw->v_scrollbar->pos; }
int playlist_view_t::h_pos() const { return plw->h_scrollbar->pos; }

// Rebuilds rows from the tree and carries focus and selection over by node, since the indexes may
// shift. The extra references keep the old nodes alive until the end, so the pointer comparisons
// stay valid after the rows give up theirs.
void playlist_view_t::update_traverse() {
  wid_scope_t scope(wid);  // the tree walk reads the calling thread's window slots
  {
    lock_t l(lock);
    pl_item_t* focus_node = nullptr;
    if (focus_row >= 0 && focus_row < rows_size()) {
      focus_node = rows[static_cast<size_t>(focus_row)];
      focus_node->ref_count.fetch_add(1);
    }
    std::vector<pl_item_t*> selected;
    if (sel_start >= 0 && sel_count > 0 && sel_start + sel_count <= rows_size()) {
      for (int i = sel_start; i < sel_start + sel_count; ++i) {
        selected.push_back(rows[static_cast<size_t>(i)]);
        selected.back()->ref_count.fetch_add(1);
      }
    }
    release_all(rows);
    // The display rows are borrowed pointers without references of their own, so they must not
    // outlive the rows.
    disp_rows.clear();
    {
      filesys_t* fs = filesys_t::inst();
      // Taken while the view's lock is held, so the order is view first, then filesys.
      lock_t fs_lock(fs->cs);
      if (fs->pl_root) fs->pl_root->collect_rows(rows, 0);
    }
    if (focus_node) {
      auto it = std::find(rows.begin(), rows.end(), focus_node);
      // If the node is gone, the old index stays and is clamped below, so focus lands near where
      // it was; with no rows it becomes -1.
      if (it != rows.end()) focus_row = static_cast<int>(it - rows.begin());
    }
    // The selection follows its nodes only while they stay next to each other and in order.
    sel_start = sel_count = -1;
    if (!selected.empty()) {
      auto it = std::find(rows.begin(), rows.end(), selected.front());
      if (it != rows.end()) {
        const size_t first = static_cast<size_t>(it - rows.begin());
        bool adjacent = first + selected.size() <= rows.size();
        // Nodes formerly at 3 and 4 and now at 6 and 7 stay selected; at 6 and 8 the selection is
        // dropped.
        for (size_t k = 1; adjacent && k < selected.size(); ++k) adjacent = rows[first + k] == selected[k];
        if (adjacent) {
          sel_start = static_cast<int>(first);
          sel_count = static_cast<int>(selected.size());
        }
      }
    }
    // Painting and hit_test get from a display slot back to its row through this index, so it must
    // be set before the display is rebuilt.
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->view[wid].row = static_cast<int>(i);
    focus_row = std::min(focus_row, rows_size() - 1);
    // Takes the view's lock again while it is held here, so the lock has to be re-entrant.
    update_scroll_pos();
    release_all(selected);
    if (focus_node) focus_node->release();
  }
}

// Fills the slots with the page's rows, then overwrites edge slots with sticky rows from outside
// the page. Slots that still hold their own row form the normal range, which painting uses to clip
// brackets and tint the sticky slots.
void playlist_view_t::update_display() {
  {
    lock_t l(lock);
    RECT rc;
    ::GetClientRect(handle.get(), &rc);
    const int h = get_item_height();
    const int n = std::max(1, static_cast<int>(rc.bottom) / h);
    const int count = rows_size();
    // The scroll position can lie past the end after rows were removed.
    const int p = std::min(v_pos(), count);
    for (pl_item_t* node : rows) node->view[wid].disp_row = -1;
    disp_rows.assign(rows.begin() + p, rows.begin() + std::min(count, p + n));
    const int size = disp_size();
    // The root and the playing chain stay at the top edge while scrolled past...
    if (p > 0) {
      int j = 0;
      // Each sticky row covers one more row of the page, so the bound grows with j and the covered
      // row is checked as well. With p 3, the root takes slot 0 and hides row 3, which then gets
      // slot 1 if it is sticky.
      for (int i = 0; i < p + j && j < size; ++i)
        if (i == 0 || is_sticky_row(i)) disp_rows[static_cast<size_t>(j++)] = rows[static_cast<size_t>(i)];
    }
    // ...and at the bottom edge while they lie below the page.
    {
      int k = 0;
      // The mirror case, filling upwards from the last slot. With p 0 and n 5, sticky rows 9 and 7
      // take slots 4 and 3, keeping their order.
      for (int i = count - 1; i >= 1 && i >= p + n - k && k < size; --i)
        if (is_sticky_row(i)) disp_rows[static_cast<size_t>(size - 1 - k++)] = rows[static_cast<size_t>(i)];
    }
    for (int s = 0; s < size; ++s) disp_rows[static_cast<size_t>(s)]->view[wid].disp_row = s;
    first_normal_slot = last_normal_slot = -1;
    for (int s = 0; s < size; ++s) {
      // A sticky row never sits at its own place, so this comparison tells the two kinds apart.
      if (disp_rows[static_cast<size_t>(s)]->view[wid].row != p + s) continue;
      if (first_normal_slot < 0) first_normal_slot = s;
      last_normal_slot = s;
    }
    // With no normal slot left, the whole page counts as normal; an empty list gives 0 and -1.
    if (first_normal_slot < 0) {
      first_normal_slot = 0;
      last_normal_slot = size - 1;
    }
  }
  update_disp_name_width();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

void playlist_view_t::update_disp_name_width() {
  lock_t l(lock);
  HDC dc = back_dc.dc.get();
  const int h = get_item_height();
  for (pl_item_t* node : disp_rows) {
    if (node->is_placeholder) continue;
    pl_item_t::window_view_t& v = node->view[wid];
    // Zero means not measured yet. Both fonts are measured, so a row can turn bold when playback
    // moves without measuring again.
    if (v.name_width == 0) v.name_width = text_width(dc, font.get(), node->name, h, name_format);
    if (v.bold_name_width == 0) v.bold_name_width = text_width(dc, font_bold.get(), node->name, h, name_format);
  }
}

// Decides which scrollbars are needed, then sets their sizes. A change of visibility alters the
// client area, so that case ends with a relayout instead of sizes computed from the old one.
void playlist_view_t::update_scroll_range() {
  mw->cancel_command();
  update_display();
  scrollbar_t* vbar = plw->v_scrollbar.get();
  scrollbar_t* hbar = plw->h_scrollbar.get();
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int vt = vbar->calc_size(), ht = hbar->calc_size();
  // The size the view would have with both bars hidden, so that the decision does not depend on
  // what is shown now.
  const int full_w = rc.right + (vbar->visible ? vt : 0);
  const int full_h = rc.bottom + (hbar->visible ? ht : 0);
  const int h = get_item_height();
  const int count = rows_size();
  std::vector<int> needs;  // per row: the width it needs beside its set marks
  {
    lock_t l(lock);
    HDC dc = back_dc.dc.get();
    for (pl_item_t* node : rows) {
      if (node->is_placeholder) continue;
      pl_item_t::window_view_t& v = node->view[wid];
      const bool bold = is_bold(node);
      int& width = bold ? v.bold_name_width : v.name_width;
      // Rows off the page may not be measured yet, but they count for whether a horizontal bar is
      // needed.
      if (width == 0) width = text_width(dc, bold ? font_bold.get() : font.get(), node->name, h, name_format);
      needs.push_back(v.depth * indent + width + icon_size + mark_width + set_marks(node) * mark_width);
    }
  }
  auto too_wide = [&](int available) {
    for (int need : needs)
      if (need > available) return true;
    return false;
  };
  bool need_v = count > full_h / h;
  bool need_h = too_wide(need_v ? full_w - vt : full_w);
  // Each bar takes space from the other. Ten rows of 20 fit in 200, but a horizontal bar of 17
  // leaves room for nine, so a vertical bar is needed too and the width is checked again.
  if (need_h) need_v = count > (full_h - ht) / h;
  if (need_v) need_h = too_wide(full_w - vt);
  if (need_v != vbar->visible || need_h != hbar->visible) {
    vbar->show(need_v);
    hbar->show(need_h);
    RECT pane;
    ::GetClientRect(plw->hwnd(), &pane);
    ::SendMessageW(plw->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(pane.right, pane.bottom));
    return;
  }
  // One position per possible top row: 30 rows with 10 to a page give 21.
  vbar->set_size(std::max(count - static_cast<int>(rc.bottom) / h + 1, 1));
  int w = 0;
  {
    lock_t l(lock);
    for (pl_item_t* node : disp_rows) {
      if (node->is_placeholder) continue;
      const pl_item_t::window_view_t& v = node->view[wid];
      const int width = is_bold(node) ? v.bold_name_width : v.name_width;
      // Only the displayed rows count here, so the horizontal range changes with the page. The
      // extra mark_width is the icon's column.
      w = std::max(w, width + v.depth * indent + (set_marks(node) + 1) * mark_width + icon_size -
                          static_cast<int>(rc.right));
    }
  }
  // Rounds the overhang up to whole indents and adds the zero position: 45 pixels at an indent of
  // 20 give 4.
  hbar->set_size(std::max((w - 1 + indent) / indent + 1, 1));
}

void playlist_view_t::update_scroll_pos() {
  mw->cancel_command();
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  const int fitting = static_cast<int>(rc.bottom) / get_item_height();
  restart_dead_icon_threads();
  {
    lock_t l(lock);
    // The icon passes start again from the middle of a page, clamped to the rows and to zero when
    // there are none.
    const int start = std::max(0, std::min(fitting / 2, rows_size() - 1));
    fast_pass = icons_pass = overlay_pass = icon_pass_t{start, 0};
  }
  // Woken after the reset, so the threads find the new starting points.
  wake_icon_threads();
  update_scroll_range();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

// Tests the mark columns from the right edge first, so they win over a name that runs under them.
// The row stays -1 for hit_outside and hit_nothing.
playlist_view_t::hit_t playlist_view_t::hit_test(int x, int y, int* row) const {
  *row = -1;
  RECT rc;
  ::GetClientRect(handle.get(), &rc);
  if (x < 0 || y < 0 || x >= rc.right || y >= rc.bottom) return hit_outside;
  int slot = y / get_item_height();
  if (slot >= disp_size()) return hit_nothing;
  const int W = rc.right;
  const pl_item_t* node = disp_rows[static_cast<size_t>(slot)];
  // The row given back is the node's place in the rows, which a sticky slot does not share.
  slot = node->view[wid].row;
  if (x >= W - mark_width) {
    *row = slot;
    return hit_play_mode;
  }
  if (x >= W - 2 * mark_width) {
    *row = slot;
    return hit_pin;
  }
  const bool file = is_file_entry(node);
  // On a file entry this column falls through to the name or the rest of the row.
  if (!file && x >= W - 3 * mark_width) {
    *row = slot;
    return hit_shuffle;
  }
  if (node->is_placeholder) return hit_nothing;
  const int x0 = (node->view[wid].depth - h_pos()) * indent;
  if (x >= x0 && x < x0 + icon_size) {
    // A file entry has no triangle, so the column is dead there.
    if (file) return hit_nothing;
    *row = slot;
    return hit_triangle;
  }
  const int icon_end = x0 + icon_size + mark_width;
  if (x >= x0 + icon_size && x < icon_end) return hit_nothing;
  const pl_item_t::window_view_t& v = node->view[wid];
  // Uses the width of the font the row is drawn in, or the clickable name would not match the
  // visible one.
  const int name_end = icon_end + (is_bold(node) ? v.bold_name_width : v.name_width);
  if (x >= icon_end && x < name_end) {
    *row = slot;
    return hit_name;
  }
  if (x >= name_end && x < W - 2 * mark_width) {
    *row = slot;
    return hit_rest;
  }
  return hit_nothing;
}

}  // namespace g_t
