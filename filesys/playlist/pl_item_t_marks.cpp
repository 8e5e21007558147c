// Playlist nodes: queries, the current child, open marks, per-window state, play mode, overlays and
// depths. Under the file system's lock.
#include <algorithm>

#include "core/base/cs.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_window_links.h"

namespace g_t {

bool pl_item_t::is_playing() const { return pl_window_links_t::playing_node(g_wid) == this; }

bool pl_item_t::is_search_hit() const { return pl_window_links_t::search_hit(g_wid) == this; }

bool pl_item_t::contains_playing() const {
  const pl_item_t* playing = pl_window_links_t::playing_node(g_wid);
  if (!playing) return false;
  // Looks at direct children only, and a playing child that is a folder gives false.
  for (pl_item_t* child : *this)
    if (child == playing && !child->is_placeholder) return !child->path.is_folder();
  return false;
}

pl_sort_mode_t pl_item_t::get_sort_mode() const {
  if (sort_mode != pl_sort_parent) return sort_mode;
  const pl_item_t* p = parent;
  while (p && p->is_path_assign && p->sort_mode == pl_sort_parent) p = p->parent;
  return p && p->is_path_assign ? p->sort_mode : pl_sort_name;
}

int pl_item_t::get_depth() {
  if (is_depth_done) return depth;
  is_depth_done = 1;
  depth = 0;
  if (!is_path_assign) return depth;
  // get_depth() on the parent also fills its cached `depth`, which the next line reads.
  if (parent && parent->is_path_assign && parent->get_depth() > 0 && path.is_filesystem()) {
    depth = parent->depth + 1;
    return depth;
  }
  const wchar_t* text = path.get_fs_path();
  // Counts backslashes plus one: "C:\a\b" has two and gives 3. An empty text leaves 0, which is
  // cached as well.
  if (*text) depth = static_cast<int>(std::count(text, text + wcslen(text), L'\\')) + 1;
  return depth;
}

void pl_item_t::update_max_depth() {
  // Starting from the old value means the maximum never shrinks here, even after deep children are
  // gone.
  int deepest = std::max(max_depth, get_depth());
  auto visit = [&](pl_item_t* child) {
    if (!child || child->is_placeholder) return;
    child->update_max_depth();
    deepest = std::max(deepest, static_cast<int>(child->max_depth));
  };
  for (pl_item_t* child : children) visit(child);
  if (is_root)
    for (pl_item_t* t : temp) visit(t);
  max_depth = deepest;
}

// Each ancestor records the child on the way to this node, but only the direct parent gets `pos`.
// With 5 for a track in folder F under the root, F stores the track and 5, the root stores F and
// 0. The recursion takes the lock again while holding it.
void pl_item_t::set_current(uint32_t pos) {
  lock_t l(cs_t::inst());
  if (!parent) return;
  parent->current_name = unique_name;
  parent->current_pos = pos;
  if (parent->is_root && parent->temp_of_window() != this) {
    parent->saved_current_name = unique_name;
    parent->saved_current_pos = pos;
  }
  parent->set_current(0);
}

void pl_item_t::clear_current() {
  lock_t l(cs_t::inst());
  for (pl_item_t* n = this; n; n = n->parent) n->current_name.clear();
}

void pl_item_t::mark_open() {
  int wid = g_wid;
  for (pl_item_t* n = this; n; n = n->parent) {
    // Skips only the count, not the climb. One count per window keeps `open_count` equal to the
    // number of windows with the mark set.
    if (n->is_open[wid]) continue;
    n->is_open[wid] = 1;
    n->open_count.fetch_add(1);
  }
}

void pl_item_t::mark_closed() {
  int wid = g_wid;
  if (is_open[wid]) {
    is_open[wid] = 0;
    open_count.fetch_sub(1);
  }
  // Goes down even when this node was not marked, through the calling window's view, so other
  // windows' temporary nodes are not visited.
  for (pl_item_t* child : *this)
    if (!child->is_placeholder) child->mark_closed();
}

void pl_item_t::invalidate_window() {
  // Any value other than `change_count` works as unseen; at 0 the unsigned subtraction wraps and
  // still differs.
  seen_count[g_wid] = change_count - 1;
  for (pl_item_t* child : *this) child->invalidate_window();
}

void pl_item_t::detach_window_state(int wid) {
  window_view_t& v = view[wid];
  if (v.icon) ::DestroyIcon(v.icon);
  // Also clears the icon handle, so the destructor cannot destroy it a second time.
  v = window_view_t();
  seen_count[wid] = 0;
  if (is_open[wid]) {
    is_open[wid] = 0;
    open_count.fetch_sub(1);
  }
  // Walks the stored lists directly because the iterator follows the calling thread's window,
  // which need not be `wid`.
  for (pl_item_t* child : children) child->detach_window_state(wid);
  if (temp[wid]) temp[wid]->detach_window_state(wid);
}

void pl_item_t::reset_play_mode() {
  for (pl_item_t* n = this; n; n = n->parent)
    if (n->play_mode == pl_play_skip) n->play_mode = pl_play_next;
}

void pl_item_t::reset_overlays() {
  if (overlay_idx > 4) is_overlay_done = 0;
  for (pl_item_t* t : temp)
    if (t) t->reset_overlays();
  for (pl_item_t* child : children)
    if (!child->is_placeholder) child->reset_overlays();
}

}  // namespace g_t
