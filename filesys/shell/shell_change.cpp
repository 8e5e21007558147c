// The file system's entry for shell changes: the playlist tree's targets follow renames, and the nodes
// that show a changed folder are refreshed; notifications' lists are brought into the form the tree
// compares. UI thread; what waits for other threads (links, new targets) is resolved outside the lock.
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Whether the list's first item alone is the list `single`.
bool first_item_is(const ITEMIDLIST* list, const ITEMIDLIST* single) {
  if (is_empty_idlist(single)) return false;
  UINT cb = list->mkid.cb;
  std::vector<BYTE> first(cb + sizeof(USHORT), 0);
  std::memcpy(first.data(), list, cb);
  return ::ILIsEqual(reinterpret_cast<const ITEMIDLIST*>(first.data()), single) != FALSE;
}

}  // namespace

ITEMIDLIST* filesys_t::normalize_notify_idl(const ITEMIDLIST* list) {
  if (!list) return nullptr;
  const ITEMIDLIST* desktop = known_folder_idls[0];
  if (is_empty_idlist(desktop) ? is_empty_idlist(list) : (!is_empty_idlist(list) && ::ILIsEqual(list, desktop)))
    return nullptr;
  if (!is_empty_idlist(list) && !is_empty_idlist(ILNext(list)) && first_item_is(list, desktop))
    return clone_idlist(ILNext(list));
  return clone_idlist(list);
}

void filesys_t::on_shell_change(change_notify_t::cn_event_t* ev) {
  // The walks below ask under the lock whether targets are folders: links are examined first.
  resolve_tree_links();
  bool changed = false;
  switch (ev->event) {
    case SHCNE_RENAMEITEM:
    case SHCNE_RENAMEFOLDER:
      if (ev->path1[0] && ev->path2[0]) {
        changed = rename_by_path(ev->path1, static_cast<int>(ev->depth), ev->idl2);
      } else if (ev->idl1 && ev->idl2) {
        lock_t l(cs);
        changed = pl_root && pl_root->rename_by_idl(ev->idl1, ev->idl2);
      }
      break;
    case SHCNE_CREATE:
    case SHCNE_DELETE:
    case SHCNE_MKDIR:
    case SHCNE_RMDIR:
    case SHCNE_DRIVEREMOVED:
    case SHCNE_DRIVEADD:
      if (ev->path1[0]) {
        // The folder the item lies in.
        std::wstring folder = ev->path1;
        size_t slash = folder.rfind(L'\\');
        if (slash != std::wstring::npos) folder.resize(slash);
        lock_t l(cs);
        changed = pl_root && pl_root->update_by_path(folder.c_str(), true);
      } else if (ev->idl1) {
        idlist_ptr_t parent(get_parent_idlist(ev->idl1));
        lock_t l(cs);
        changed = pl_root && pl_root->update_by_idl(parent.get());
      }
      break;
    case SHCNE_MEDIAINSERTED:
    case SHCNE_MEDIAREMOVED:
      if (ev->idl1) {
        lock_t l(cs);
        changed = pl_root && pl_root->update_by_idl(ev->idl1);
      }
      break;
    case SHCNE_UPDATEDIR:
      if (!ev->idl1) {
        lock_t l(cs);
        changed = pl_root && pl_root->update_by_path(ev->path1, false);
      }
      break;
    default:
      break;
  }
  if (changed) set_dirty(saver_playlist);
}

bool filesys_t::rename_by_path(const wchar_t* old_text, int depth, const ITEMIDLIST* new_idl) {
  std::vector<pl_item_t::renamed_t> found;
  {
    lock_t l(cs);
    if (!pl_root) return false;
    pl_root->update_max_depth();
    pl_root->rename_by_path(old_text, depth, new_idl, found);
  }
  // The new targets are walked by display names, which waits for pool threads: outside the lock.
  std::vector<path_t> made(found.size());
  std::vector<bool> usable(found.size());
  for (size_t i = 0; i < found.size(); ++i) usable[i] = make_path(made[i], found[i].new_text.c_str());
  bool taken = false;
  {
    lock_t l(cs);
    for (size_t i = 0; i < found.size(); ++i) {
      pl_item_t* node = found[i].node;
      // The node may have changed while the lock was free.
      if (!usable[i] || !node->is_in_tree() || !node->is_path_assign ||
          _wcsicmp(node->path.get_fs_path(), old_text) != 0)
        continue;
      std::wstring file_name = get_filename(made[i].path.c_str());
      node->take_renamed_target(std::move(made[i]), file_name.c_str());
      taken = true;
    }
  }
  for (pl_item_t::renamed_t& r : found) r.node->release();
  return taken;
}

void filesys_t::on_update_ev_items() {
  lock_t l(cs);
  if (pl_root) pl_root->update_ev_assigned();
}

}  // namespace g_t
