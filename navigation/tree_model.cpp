// The folder tree's items: references, marks, traversal into the shown list, open and close, re-listing
// with its merge, and the batched updates of timer 111. UI thread; the lists are changed under the
// program-wide lock because the icon threads read them.
#include <windows.h>

#include <unordered_map>
#include <utility>

#include "core/async/a_sync.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_keys.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"

namespace g_t {

using item_t = tree_view_t::item_t;

tree_view_t::item_t::item_t() = default;

tree_view_t::item_t::~item_t() {
  for (item_t* child : children) {
    child->parent = nullptr;  // a child that outlives this item (another holder) is detached
    child->release();
  }
  if (icon) ::DestroyIcon(icon);
}

void tree_view_t::item_t::release() {
  if (ref_count.fetch_sub(1) == 1) delete this;
}

bool tree_view_t::item_t::has_pin() const {
  if (is_pin) return true;
  for (const item_t* child : children)
    if (child->has_pin()) return true;
  return false;
}

bool tree_view_t::item_t::has_current() const {
  if (is_current) return true;
  for (const item_t* child : children)
    if (child->has_current()) return true;
  return false;
}

bool tree_view_t::item_t::is_current_or_parent() const {
  if (is_current) return true;
  for (const item_t* child : children)
    if (child->is_current) return true;
  return false;
}

bool tree_view_t::item_t::is_visible() const {
  for (const item_t* up = parent; up; up = up->parent)
    if (!up->is_open) return false;
  return true;
}

item_t* tree_view_t::item_t::find(const wchar_t* text) {
  if (same_path_text(path.path.c_str(), text)) return this;
  for (item_t* child : children)
    if (item_t* found = child->find(text)) return found;
  return nullptr;
}

void tree_view_t::item_t::open() {
  for (item_t* it = this; it; it = it->parent) {
    it->is_open = 1;
    if (it->path.is_pl_item && it->path.pl_item && !it->path.holds_open_count) {
      it->path.pl_item->open_count.fetch_add(1);
      it->path.holds_open_count = 1;
    }
  }
}

void tree_view_t::item_t::close() {
  is_open = 0;
  if (path.holds_open_count && path.pl_item) {
    path.pl_item->open_count.fetch_sub(1);
    path.holds_open_count = 0;
  }
  for (size_t i = 0; i < children.size();) {
    item_t* child = children[i];
    child->close();
    if (child->has_pin() || child->has_current()) {
      ++i;
      continue;
    }
    children.erase(children.begin() + static_cast<ptrdiff_t>(i));
    child->parent = nullptr;
    child->release();
  }
}

void tree_view_t::item_t::clear_current() {
  is_current = 0;
  for (item_t* child : children) child->clear_current();
}

item_t* tree_view_t::get_current() const {
  for (item_t* item : flat_list)
    if (item->is_current) return item;
  return nullptr;
}

namespace {

// Appends the shown items of a subtree: an item is shown when it is the root, when all its ancestors
// are open, or when it is pinned, current or the parent of the current item. Children of an item that
// is not shown keep its level, so a marked item inside closed folders sits under its nearest shown
// ancestor.
void traverse(item_t* item, int level, std::vector<item_t*>& out) {
  const bool shown = !item->parent || item->is_visible() || item->is_pin || item->is_current_or_parent();
  if (shown) {
    item->level = level;
    item->flat_index = static_cast<int32_t>(out.size());
    item->add_ref();
    out.push_back(item);
  }
  for (item_t* child : item->children) traverse(child, shown ? level + 1 : level, out);
}

void record_pl_change(item_t* item) {
  if (item->path.is_pl_item && item->path.pl_item) item->pl_seen_change = item->path.pl_item->change_count;
}

}  // namespace

void tree_view_t::update_traverse() {
  lock_t lock(cs_t::inst());
  std::vector<item_t*> old;
  old.swap(flat_list);
  // The display list holds no references: it must not outlive the shown items it was taken from.
  disp_list.clear();
  for (item_t* item : old) {
    item->flat_index = -1;
    item->disp_row = -1;
    item->release();
  }
  if (desktop) traverse(desktop, 0, flat_list);
  update_scroll_range();
  reorder_pins();
}

void tree_view_t::update_item(item_t* item) {
  std::vector<item_t*> fresh;
  if (!list_child_folders(&item->path, item, fresh)) return;

  // The present children by their playlist node, or by their path text.
  std::unordered_multimap<const void*, item_t*> by_node;
  std::unordered_multimap<path_key_t, item_t*, path_key_t::hasher_t> by_text;
  for (item_t* child : item->children) {
    if (child->path.is_pl_item)
      by_node.emplace(child->path.pl_item, child);
    else
      by_text.emplace(path_key_t(child->path.path.c_str()), child);
  }

  std::vector<item_t*> next;
  next.reserve(fresh.size());
  for (item_t* record : fresh) {
    item_t* kept = nullptr;
    if (record->path.is_pl_item) {
      auto at = by_node.find(record->path.pl_item);
      if (at != by_node.end()) {
        kept = at->second;
        by_node.erase(at);
      }
    } else {
      auto at = by_text.find(path_key_t(record->path.path.c_str()));
      if (at != by_text.end()) {
        kept = at->second;
        by_text.erase(at);
      }
    }
    if (!kept) {
      record->level = item->level + 1;
      record_pl_change(record);
      next.push_back(record);
      continue;
    }
    if (kept->path.is_pl_item && kept->path.pl_item && kept->pl_seen_change != kept->path.pl_item->change_count) {
      // A playlist entry whose node changed takes the listed fields, keeping its open count.
      const bool open = kept->is_open != 0;
      kept->path = std::move(record->path);
      if (open && kept->path.pl_item) {
        kept->path.pl_item->open_count.fetch_add(1);
        kept->path.holds_open_count = 1;
      }
      kept->name_width = kept->name_width_bold = 0;
      if (kept->icon) ::DestroyIcon(std::exchange(kept->icon, nullptr));
      kept->icon_index = kept->icon_index_fast = kept->overlay_index = -1;
      kept->overlay_loaded = 0;
      update_pl_paths(kept);
    }
    record->release();
    record_pl_change(kept);
    next.push_back(kept);
  }
  // Children no longer listed go, except one that holds the current item.
  auto keep_or_release = [&next](item_t* child) {
    if (child->has_current()) {
      record_pl_change(child);
      next.push_back(child);
    } else {
      child->parent = nullptr;
      child->release();
    }
  };
  for (auto& entry : by_node) keep_or_release(entry.second);
  for (auto& entry : by_text) keep_or_release(entry.second);
  record_pl_change(item);
  item->children.swap(next);
  check_pin();
}

void tree_view_t::push_update_item(item_t* item) {
  lock_t lock(cs_t::inst());
  for (item_t* queued : update_list)
    if (queued == item) return;
  item->add_ref();
  update_list.push_back(item);
  ::SetTimer(handle.get(), update_timer, update_delay_ms, nullptr);
}

void tree_view_t::run_updates() {
  std::vector<item_t*> taken;
  {
    lock_t lock(cs_t::inst());
    taken.swap(update_list);
  }
  // The listings wait for pool threads that take the lock: they run outside it.
  for (item_t* item : taken) update_item(item);
  update_traverse();
  for (item_t* item : taken) item->release();
}

void tree_view_t::reset() {
  item_t* root = make_root_item();  // the file system must not be asked under the lock
  lock_t lock(cs_t::inst());
  for (item_t* item : flat_list) item->release();
  flat_list.clear();
  disp_list.clear();
  if (desktop) desktop->release();
  desktop = root;
  hover_hit = press_hit = hit_none;
  hover_row = press_row = -1;
  press_x = press_y = 0;
  is_right_drag = is_drag_source = false;
  first_fixed_row = last_fixed_row = 0;
  fast_load_centre = fast_load_step = 0;
  drop_row = -1;
  for (item_t* item : update_list) item->release();
  update_list.clear();
}

}  // namespace g_t
