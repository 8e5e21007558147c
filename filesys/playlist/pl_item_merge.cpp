// Merging a fresh listing of a path entry's folder into its children: children that stay keep their
// node (and with it icons, open marks and per-window state), vanished ones go, new ones are made.
// The caller's thread, which must not hold the file system's lock (the sort waits for pool threads);
// the tree is changed under the lock.
#include <algorithm>
#include <unordered_map>

#include "core/base/cs.h"
#include "core/threads/sort.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_keys.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

using gc_result_t = filesys_t::gc_result_t;

bool is_plain(const gc_result_t* record) { return !record->path.is_pl_item; }

// Detaches a child from its parent's list (the caller removes the slot) and drops the tree's reference.
void drop_child(pl_item_t* child) {
  child->parent = nullptr;
  child->release();
}

// The current children by path text, or, when two of them share a text, by text and last item id.
class child_index_t {
 public:
  // Indexes `children`; of two with equal text and last id the earlier one goes to `dropped`.
  void build(const std::vector<pl_item_t*>& children, std::vector<pl_item_t*>& dropped) {
    for (pl_item_t* child : children) {
      if (by_text_.emplace(path_key_t(child->path.path.c_str()), child).second) continue;
      by_idl_ = true;
      break;
    }
    if (!by_idl_) return;
    by_text_.clear();
    for (pl_item_t* child : children) {
      auto [at, added] = by_idl_map_.emplace(path_idl_key_t(&child->path), child);
      if (added) continue;
      dropped.push_back(at->second);
      at->second = child;
    }
  }

  // The child the record matches; with `take` it is used up.
  pl_item_t* find(path_t* record, bool take) {
    if (!by_idl_) return find_in(by_text_, path_key_t(record->path.c_str()), take);
    return find_in(by_idl_map_, path_idl_key_t(record), take);
  }

 private:
  template <class Map, class Key>
  static pl_item_t* find_in(Map& map, const Key& key, bool take) {
    auto at = map.find(key);
    if (at == map.end()) return nullptr;
    pl_item_t* child = at->second;
    if (take) map.erase(at);
    return child;
  }

  bool by_idl_ = false;
  std::unordered_map<path_key_t, pl_item_t*, path_key_t::hasher_t> by_text_;
  std::unordered_map<path_idl_key_t, pl_item_t*, path_idl_key_t::hasher_t> by_idl_map_;
};

// A new entry made from a listing's record, which it takes over.
pl_item_t* make_entry(gc_result_t* record, int32_t list_pos) {
  auto* node = new pl_item_t();
  node->path = std::move(record->path);
  gc_result_t::free(record);
  node->is_path_assign = 1;
  node->list_pos = list_pos;
  node->name = node->path.disp_name;
  node->unique_name.assign(filesys_t::find_last_name(node->path.path.c_str()));
  if (node->path.attributes & (SFGAO_FOLDER | SFGAO_STORAGE | SFGAO_LINK)) node->play_mode = pl_play_skip;
  return node;
}

// A child found again: its place in the listing and its current item ids.
void refresh_child(pl_item_t* child, gc_result_t* record, int32_t list_pos) {
  child->list_pos = list_pos;
  child->path.idl = record->path.idl;
  gc_result_t::free(record);
}

}  // namespace

bool filesys_t::update_pl_item_children(pl_item_t* node, std::vector<gc_result_t*>& fresh) {
  struct guard_t {
    std::vector<gc_result_t*>& fresh;
    ~guard_t() { gc_result_t::free_all(fresh); }
  } guard{fresh};

  // Each plain result's place in the listing, which a later sort by "none" returns to.
  std::unordered_map<const gc_result_t*, int32_t> list_pos;
  int32_t plain_count = 0;
  for (const gc_result_t* record : fresh)
    if (is_plain(record)) list_pos[record] = plain_count++;

  // The folder orders are sorted before the lock: the sort examines links and waits for pool threads.
  pl_sort_mode_t own, effective;
  {
    lock_t l(cs);
    own = node->sort_mode;
    effective = node->get_sort_mode();
  }
  if (effective != pl_sort_custom && (own == pl_sort_name || own == pl_sort_folder))
    sort_t::inst().sort(reinterpret_cast<void**>(fresh.data()), static_cast<int>(fresh.size()), 0,
                        own == pl_sort_name ? sort_t::mode_path_name : sort_t::mode_path_text);

  lock_t l(cs);
  node->is_update_failed = 0;

  std::vector<pl_item_t*> current;
  for (pl_item_t* child : *node)
    if (!child->is_placeholder) current.push_back(child);
  std::vector<pl_item_t*> dropped;
  child_index_t index;
  index.build(current, dropped);
  for (pl_item_t* twin : dropped) {
    node->children.erase(std::find(node->children.begin(), node->children.end(), twin));
    current.erase(std::find(current.begin(), current.end(), twin));
    drop_child(twin);
  }

  for (pl_item_t* child : current) child->is_stale = 1;
  if (node->get_sort_mode() == pl_sort_custom) {
    // The user's order stays: children found again keep their places, new ones are appended.
    for (size_t i = 0; i < fresh.size(); ++i) {
      gc_result_t* record = fresh[i];
      if (!is_plain(record)) continue;
      fresh[i] = nullptr;
      pl_item_t* child = index.find(&record->path, false);
      if (child && !child->is_placeholder) {
        child->is_stale = 0;
        refresh_child(child, record, list_pos[record]);
      } else {
        node->add_child(make_entry(record, list_pos[record]));
      }
    }
    for (size_t i = 0; i + 1 < node->children.size();) {
      pl_item_t* child = node->children[i];
      if (child->is_stale) {
        node->children.erase(node->children.begin() + static_cast<std::ptrdiff_t>(i));
        drop_child(child);
        continue;
      }
      ++i;
    }
    node->children.back()->list_pos = plain_count;
    return true;
  }

  // The listing's order: the children are laid out again from the records.
  pl_item_t* placeholder = node->children.back();
  std::vector<pl_item_t*> laid_out;
  laid_out.reserve(static_cast<size_t>(plain_count) + 1);
  for (size_t i = 0; i < fresh.size(); ++i) {
    gc_result_t* record = fresh[i];
    if (!is_plain(record)) continue;
    fresh[i] = nullptr;
    pl_item_t* child = index.find(&record->path, true);
    if (child) {
      child->is_stale = 0;
      refresh_child(child, record, list_pos[record]);
    } else {
      child = make_entry(record, list_pos[record]);
      child->parent = node;
    }
    laid_out.push_back(child);
  }
  placeholder->list_pos = static_cast<int32_t>(laid_out.size());  // its index
  laid_out.push_back(placeholder);
  node->children.swap(laid_out);
  for (pl_item_t* child : current)
    if (child->is_stale) drop_child(child);
  return true;
}

}  // namespace g_t
