// The order of a path entry's children by its sort mode, and the clean-up of the tree's unsaved entries.
// The caller's thread, which must not hold the file system's lock: pending links are examined first,
// outside it; the tree is changed under it.
#include <algorithm>

#include "core/base/cs.h"
#include "core/threads/sort.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

void filesys_t::sort_pl_item(pl_item_t* node) {
  pl_hold_t hold(node);
  // The sort asks each child whether it is a folder.
  resolve_links([node](std::vector<pl_item_t*>& out) {
    out.push_back(node);
    for (pl_item_t* child : *node)
      if (!child->is_placeholder) out.push_back(child);
  });
  lock_t l(cs);
  const pl_sort_mode_t mode = node->sort_mode;
  if (!node->is_path_assign || (mode != pl_sort_none && mode != pl_sort_name && mode != pl_sort_folder)) return;
  if ((node->path.attributes & ATTR_LINK_PENDING) || !node->path.is_folder()) return;
  // An assigned node has no temporary child: its stored list is the list every window sees.
  std::vector<size_t> slots;
  std::vector<pl_item_t*> items;
  for (size_t i = 0; i < node->children.size(); ++i) {
    if (node->children[i]->is_placeholder) continue;
    slots.push_back(i);
    items.push_back(node->children[i]);
  }
  if (mode == pl_sort_none)
    std::stable_sort(items.begin(), items.end(), [](pl_item_t* a, pl_item_t* b) { return a->list_pos < b->list_pos; });
  else
    sort_t::inst().sort(reinterpret_cast<void**>(items.data()), static_cast<int>(items.size()), 0,
                        mode == pl_sort_name ? sort_t::mode_path_name : sort_t::mode_path_text);
  for (size_t k = 0; k < items.size(); ++k) node->children[slots[k]] = items[k];
}

void filesys_t::cleanup_pl_item() {
  resolve_tree_links();  // the save marks ask for default play modes, which examine links
  lock_t l(cs);
  if (!pl_root) return;
  pl_root->reset_is_save();
  pl_root->check_is_save();
  pl_root->prune();
}

}  // namespace g_t
