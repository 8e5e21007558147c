// The folder tree's openers: listing a path open, showing a path as the current folder, toggling an
// item, and opening an item with one of the main window's openers. UI thread, inside async operations;
// the file system's work runs on pool threads through a_wait and touches only new items.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "navigation/tree_listing.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

using item_t = tree_view_t::item_t;

namespace {

// New items not yet linked into the tree: released when the operation fails or is cancelled.
struct new_items_t {
  std::vector<item_t*> items;
  ~new_items_t() {
    for (item_t* item : items)
      if (item) item->release();
  }
};

// A reference held for the length of an operation, so that the UI thread may close the item meanwhile.
struct item_ref_t {
  explicit item_ref_t(item_t* item) : item(item) { item->add_ref(); }
  ~item_ref_t() { item->release(); }
  item_ref_t(const item_ref_t&) = delete;
  item_ref_t& operator=(const item_ref_t&) = delete;
  item_t* item;
};

item_t* find_child(item_t* parent, const wchar_t* text) {
  for (item_t* child : parent->children)
    if (same_path_text(child->path.path.c_str(), text)) return child;
  return nullptr;
}

void record_pl_change(item_t* item) {
  if (item->path.is_pl_item && item->path.pl_item) item->pl_seen_change = item->path.pl_item->change_count;
}

// The path texts of a path's prefixes, one per component.
std::vector<std::wstring> prefixes_of(const wchar_t* text) {
  std::vector<std::wstring> out;
  std::wstring prefix;
  for (const std::wstring& part : filesys_t::parse_path(text)) {
    if (!prefix.empty()) prefix += L'\\';
    prefix += part;
    out.push_back(prefix);
  }
  return out;
}

// How many prefixes lie along existing items from the desktop, and the deepest of those items.
size_t walk_existing(item_t* desktop, const std::vector<std::wstring>& prefixes, item_t** deepest) {
  item_t* node = desktop;
  size_t depth = 0;
  while (depth < prefixes.size()) {
    item_t* child = find_child(node, prefixes[depth].c_str());
    if (!child) break;
    node = child;
    ++depth;
  }
  *deepest = node;
  return depth;
}

}  // namespace

void tree_view_t::merge_listing(item_t* target, std::vector<item_t*>& fresh) {
  std::vector<item_t*> kept;
  for (item_t* child : target->children) {
    if (child->has_pin() || child->has_current()) {
      kept.push_back(child);
    } else {
      child->parent = nullptr;
      child->release();
    }
  }
  std::vector<item_t*> next;
  next.reserve(fresh.size() + kept.size());
  for (item_t*& record : fresh) {
    item_t* reused = nullptr;
    for (item_t*& present : kept) {
      if (present && same_path_text(present->path.path.c_str(), record->path.path.c_str())) {
        reused = std::exchange(present, nullptr);
        break;
      }
    }
    item_t* child = reused ? reused : std::exchange(record, nullptr);
    if (!reused) {
      child->parent = target;
      child->level = target->level + 1;
    }
    record_pl_change(child);
    next.push_back(child);
  }
  // Marked children the listing no longer has stay at the end.
  for (item_t* present : kept)
    if (present) next.push_back(present);
  target->children.swap(next);
}

item_t* tree_view_t::open_item_async(const std::wstring& text) {
  new_items_t fresh;
  a_wait([&] {
    path_t folder;
    filesys_t* fs = filesys_t::inst();
    if (!fs->make_path(folder, text.c_str())) failed_a_wait();
    if (!list_child_folders(&folder, nullptr, fresh.items)) failed_a_wait();
  });
  item_t* parent = text.empty() ? nullptr : open_item_async(filesys_t::get_parent_path(text.c_str()));
  barrier();
  item_t* target = text.empty() ? desktop : parent ? find_child(parent, text.c_str()) : nullptr;
  if (!target || target->is_open) return target;
  merge_listing(target, fresh.items);
  target->open();
  return target;
}

void tree_view_t::set_path_async(const path_t& shown) {
  const std::vector<std::wstring> prefixes = prefixes_of(shown.path.c_str());
  // The existing items are walked here: child lists change only on this thread, so a pool thread
  // must not walk them. The pool thread only makes the missing paths.
  item_t* deepest = nullptr;
  const size_t found = walk_existing(desktop, prefixes, &deepest);
  new_items_t made;
  a_wait([&] {
    for (size_t i = found; i < prefixes.size(); ++i) {
      item_t* item = make_item(prefixes[i].c_str(), nullptr);
      if (!item) failed_a_wait();
      record_pl_change(item);
      made.items.push_back(item);
    }
  });
  barrier();
  item_t* node = nullptr;
  {
    lock_t lock(cs_t::inst());
    // The tree may have changed while the paths were made: walk it again and link only what is missing.
    size_t depth = walk_existing(desktop, prefixes, &node);
    if (depth < found) failed_a_sync();  // part of the chain went away meanwhile; nothing can link below it
    desktop->clear_current();
    for (; depth < prefixes.size(); ++depth) {
      item_t* item = std::exchange(made.items[depth - found], nullptr);
      item->parent = node;
      item->level = node->level + 1;
      node->children.push_back(item);
      node = item;
    }
    node->is_current = 1;
    update_traverse();
  }
  keep_out_of_sticky_rows({node, node->parent});
}

void tree_view_t::on_click_triangle_async(item_t* item) {
  item_ref_t hold(item);
  if (!item->is_open) {
    const int row = item->disp_row;
    const std::wstring text = item->path.path.c_str();
    open_item_async(text);
    update_traverse();
    for (auto it = flat_list.rbegin(); it != flat_list.rend(); ++it) {
      if (!same_path_text((*it)->path.path.c_str(), text.c_str())) continue;
      if ((*it)->flat_index >= 0 && row >= 0) tw->v_scrollbar->set_pos((*it)->flat_index - row);
      // The row stays, unless the folder above it that holds it would lie under the sticky rows.
      keep_out_of_sticky_rows({*it, (*it)->parent});
      break;
    }
    check_pin();
    return;
  }
  cancel_other_a_sync(~1u & 0x7FFFFFFFu, 0);
  item->close();
  if (item->path.is_pl_item) filesys_t::inst()->cleanup_pl_item();
  update_traverse();
}

void tree_view_t::toggle_async(item_t* item) {
  item->add_ref();
  a_sync(1, false) << [this, item] {
    item_ref_t hold(item);
    item->release();  // the reference taken for the start
    on_click_triangle_async(item);
  };
}

tree_view_t::opener_t tree_view_t::default_opener() const {
  const bool filer = tw->filelist_window != nullptr, viewer = tw->viewer_window != nullptr;
  return [filer, viewer](pane_host_t* target, path_t* path) {
    if (filer) target->open_filer_path_async(path);
    if (viewer) target->open_viewer_path_async(path, 0);
  };
}

void tree_view_t::start_open(pane_host_t* target, const path_t& path, const opener_t& opener) {
  const int wid = target ? target->get_id() : g_wid;
  wid_scope_t scope(wid);
  path_t copy = path;
  a_sync(1, false) << [target, copy, opener]() mutable {
    if (!target) failed_a_sync();
    wid_scope_t working_for(target->get_id());
    opener(target, &copy);
  };
}

int tree_view_t::open_any(bool at_point, int x, int y, bool new_window, bool real_path, const opener_t& opener) {
  int row = -1;
  const hit_t hit = hit_test(x, y, &row);
  if (at_point && hit != hit_label) return 0;
  item_t* item = at_point ? disp_list[static_cast<size_t>(row)] : get_current();
  if (!item) return 1;
  path_t path;
  if (real_path) {
    filesys_t* fs = filesys_t::inst();
    const std::wstring unique = fs->get_unique_path(&item->path);
    if (unique.empty() || !fs->make_path(path, unique.c_str())) return 1;
  } else {
    path = item->path;
  }
  start_open(new_window ? tw->mw->clone() : tw->mw, path, opener);
  return 1;
}

}  // namespace g_t
