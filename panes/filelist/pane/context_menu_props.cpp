// What an item set allows in the context menu, read once before the menu is built. UI thread; the
// playlist nodes are read under the file system's lock.
#include <shlwapi.h>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/pane/context_menu.h"

namespace g_t::context_menu {

namespace {

// `node` itself counts as part of the branch. A null `top`, as when the window has no temporary
// branch, gives false.
bool is_in_branch(const pl_item_t* node, const pl_item_t* top) {
  for (; node && top; node = node->parent)
    if (node == top) return true;
  return false;
}

// The path that stands for `path` on disk: a node's target, else the path itself; null for a node
// without a target.
path_t* standing_path(path_t* path) {
  // The result may point into the node, so for a playlist path it is to be used only while the
  // lock is held.
  if (!path->is_pl_item) return path;
  pl_item_t* node = path->pl_item;
  return node && node->is_path_assign ? &node->path : nullptr;
}

}  // namespace

props_t compute_props(path_t** paths, int count, int wid) {
  props_t p;
  if (count <= 0) return p;
  filesys_t* fs = filesys_t::inst();
  p.single = count == 1;
  // These start as true and each path can only clear them, which is why an empty set has to return
  // before this point.
  p.removable = p.sortable = p.all_saved_searches = p.deep_results = p.same_parent = true;
  bool sort_mode_seen = false, sort_modes_differ = false;
  std::wstring first_parent;
  {
    lock_t lock(fs->cs);
    // A window index out of range leaves `temp` null, and then no node counts as lying in the
    // branch.
    const pl_item_t* temp = fs->pl_root && wid >= 0 && wid < MAX_WINDOW ? fs->pl_root->temp[wid] : nullptr;
    for (int i = 0; i < count; ++i) {
      path_t* path = paths[i];
      pl_item_t* node = path->is_pl_item ? path->pl_item : nullptr;
      if (path->kind != 2) p.all_saved_searches = false;
      if (node) {
        p.some_pl = true;
        // Removable means that the parent exists, has no target of its own and the node is outside
        // the temporary branch.
        if (!node->parent || node->parent->is_path_assign || is_in_branch(node, temp)) p.removable = false;
        if (node->is_path_assign && !node->path.is_folder()) p.sortable = false;
        const bool parent_ok = !node->parent || node->parent->is_path_assign;
        if (!parent_ok || (node->is_path_assign && node->path.kind < 4)) p.deep_results = false;
        // Each node is compared with the one before it, and any difference is remembered. Modes 2,
        // 3, 3 leave 3 in common_sort_mode, but the flag turns it into -1 after the loop.
        if (sort_mode_seen && static_cast<int>(node->sort_mode) != p.common_sort_mode) sort_modes_differ = true;
        sort_mode_seen = true;
        p.common_sort_mode = static_cast<int>(node->sort_mode);
        if (i == 0) p.in_own_branch = is_in_branch(node, temp);
      } else {
        p.removable = p.sortable = false;
        if (path->kind < 4) p.deep_results = false;
      }
      path_t* standing = standing_path(path);
      if (standing && standing->is_archive_member()) p.some_member = true;
      // A node without a target has no place on disk, so it can't share a parent folder with the
      // others.
      if (!standing) {
        p.same_parent = false;
      } else if (p.same_parent) {
        std::wstring parent = filesys_t::get_parent_path(standing->path.c_str());
        if (i == 0)
          first_parent = parent;
        else if (parent != first_parent)
          p.same_parent = false;
      }
    }
    p.virtual_folder = p.single && paths[0]->is_pl_item && paths[0]->pl_item && !paths[0]->pl_item->is_path_assign;
    if (p.single && paths[0]->is_pl_item && paths[0]->pl_item && paths[0]->pl_item->is_path_assign)
      p.real_location = true;
  }
  if (sort_modes_differ) p.common_sort_mode = -1;
  // Asked after the lock is released, and only if a node's target has not settled it. Besides the
  // kind and the link attribute, a shortcut in the middle of the path counts, as in x.lnk\y.
  if (p.single && !p.real_location) {
    path_t* path = paths[0];
    p.real_location = path->kind >= 3 || (!path->is_pl_item && (path->get_attributes() & SFGAO_LINK)) ||
                      ::StrStrIW(path->path.c_str(), L".lnk\\") != nullptr;
  }
  return p;
}

}  // namespace g_t::context_menu
