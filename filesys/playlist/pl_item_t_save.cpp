// Playlist nodes: which nodes the saved file keeps, and dropping the unsaved entries of assigned
// folders that nobody holds. Under the file system's lock.
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// The play mode an entry listed from its folder gets: folders, links and storages are skipped. False
// for a link whose target was not examined yet: examining it may wait on a disk, a server or a
// search's listing, never under the lock, so such an entry is kept as though the user had set it.
bool default_play_mode(const path_t& target, pl_play_mode_t* mode) {
  if (target.attributes & ATTR_LINK_PENDING) return false;
  *mode = target.attributes & (SFGAO_FOLDER | SFGAO_LINK | SFGAO_STORAGE) ? pl_play_skip : pl_play_next;
  return true;
}

}  // namespace

void pl_item_t::reset_is_save() {
  is_save = 0;
  for (pl_item_t* child : *this)
    if (!child->is_placeholder) child->reset_is_save();
}

void pl_item_t::check_is_save() {
  bool below = false;
  for (pl_item_t* child : *this) {
    if (child->is_placeholder) continue;
    child->check_is_save();
    below = below || child->is_save;
  }
  if (below || is_root || !is_path_assign) {
    is_save = 1;
    return;
  }
  // An order or place the user gave the node.
  if (!parent || !parent->is_path_assign || parent->is_shuffle || parent->get_sort_mode() == pl_sort_custom) {
    is_save = 1;
    return;
  }
  // An entry its folder lists again is kept only for what the user set on it.
  pl_play_mode_t listed_mode = pl_play_next;
  bool plain = current_name.size() == 0 && default_play_mode(path, &listed_mode) && play_mode == listed_mode &&
               !is_shuffle && !is_pin && sort_mode == pl_sort_parent;
  is_save = plain ? 0 : 1;
}

bool pl_item_t::prune() {
  for (pl_item_t* child : children)
    if (!child->is_placeholder) child->prune();
  for (size_t i = 0; i < children.size();) {
    pl_item_t* child = children[i];
    if (!child->is_placeholder && !child->is_save && child->ref_count.load() == 1 && child->children.size() == 1) {
      child->parent = nullptr;
      child->release();
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  return children.size() == 1;
}

}  // namespace g_t
