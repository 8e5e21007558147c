// Playlist nodes following shell changes: refreshes of the nodes a change concerns, renames of their
// targets and the descendants moved with them. UI thread, under the file system's lock; the walks wait
// for no other thread (pending links were examined before they started).
#include <shlobj.h>

#include <algorithm>
#include <cwchar>

#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Walks the playlist tree to react to shell changes, in two families of methods that share
// for_each_walk_child and enters. The update walks queue matching nodes with push_update_pl_item
// and leave the tree as it is. Of the rename walks, rename_by_idl builds the new target and
// applies it at once, while rename_by_path only collects nodes and proposed texts for its caller.
// Applying a target goes through take_renamed_target, which mends the names the parent remembers
// and then has rebase carry the new ids and text prefix to the descendants.
constexpr uint32_t renamed_attributes = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_STREAM | SFGAO_LINK | SFGAO_STORAGE;

// Two empty lists count as equal and an empty one never equals a filled one, so ILIsEqual only
// sees filled lists.
bool same_idl(const ITEMIDLIST* a, const ITEMIDLIST* b) {
  if (is_empty_idlist(a) || is_empty_idlist(b)) return is_empty_idlist(a) && is_empty_idlist(b);
  return ::ILIsEqual(a, b) != FALSE;
}

// Every child a walk visits: the temporary nodes of all windows, then the stored children.
template <class F>
void for_each_walk_child(pl_item_t* node, F&& visit) {
  if (node->is_root)
    for (pl_item_t* t : node->temp)
      if (t) visit(t);
  // The size is read again at each step and no iterator is held across the visit, so children
  // appended by a visit cannot leave it dangling.
  for (size_t i = 0; i < node->children.size(); ++i) {
    pl_item_t* child = node->children[i];
    if (!child->is_placeholder) visit(child);
  }
}

// A walk enters an assigned node only when its target is a folder. A link not examined yet is not
// entered: examining it here could wait for other threads under the lock.
bool enters(pl_item_t* node) {
  if (!node->is_path_assign) return true;
  if (node->path.attributes & ATTR_LINK_PENDING) return false;
  return node->path.is_folder();
}

bool is_open_anywhere(const pl_item_t* node) { return node->open_count.load() > 0; }

// One reference is the tree's own (prune frees unsaved entries at that count), so two or more mean
// that somebody else uses the node and a refresh is worth queuing.
void queue_if_held(pl_item_t* node) {
  if (node->ref_count.load() >= 2) filesys_t::inst()->push_update_pl_item(node);
}

// The item ids of a list in order.
std::vector<const SHITEMID*> item_ids(const ITEMIDLIST* list) {
  // The pointers lead into the list itself, so they are good only while it is neither changed nor
  // freed. A null list gives no ids.
  std::vector<const SHITEMID*> ids;
  for (const SHITEMID* id = list ? &list->mkid : nullptr; id && id->cb;
       id = reinterpret_cast<const SHITEMID*>(reinterpret_cast<const BYTE*>(id) + id->cb))
    ids.push_back(id);
  return ids;
}

}  // namespace

// True when an open node with this target exists, even if nobody holds it and nothing was queued.
// The walk goes on below a match, since the same folder may be assigned in several places.
bool pl_item_t::update_by_idl(const ITEMIDLIST* idl) {
  bool matched = false;
  for_each_walk_child(this, [&](pl_item_t* child) {
    if (child->is_path_assign && is_open_anywhere(child) && same_idl(child->path.idl.get(), idl)) {
      matched = true;
      queue_if_held(child);
    }
    // The recursive call stands first: with matched in front, the first hit would short-circuit
    // the rest of the walk.
    if (enters(child)) matched = child->update_by_idl(idl) || matched;
  });
  return matched;
}

// Without exact, every open assigned node that the walk reaches matches and the text is not looked
// at.
bool pl_item_t::update_by_path(const wchar_t* text, bool exact) {
  bool matched = false;
  for_each_walk_child(this, [&](pl_item_t* child) {
    if (child->is_path_assign && is_open_anywhere(child) &&
        (!exact || _wcsicmp(child->path.get_fs_path(), text) == 0)) {
      matched = true;
      // A queued node ends its branch here; a match that nobody holds is walked further, as its
      // descendants may be held.
      if (child->ref_count.load() >= 2) {
        filesys_t::inst()->push_update_pl_item(child);
        return;
      }
    }
    if (enters(child)) matched = child->update_by_path(text, exact) || matched;
  });
  return matched;
}

void pl_item_t::update_ev_assigned() {
  for_each_walk_child(this, [](pl_item_t* child) {
    if (child->is_path_assign) {
      if (child->path.kind == 1) {
        filesys_t::inst()->push_update_pl_item(child);
        return;
      }
      // Of the other assigned nodes, only those of kind 0 with an empty path text are searched
      // further.
      if (child->path.kind != 0 || child->path.path.size() != 0) return;
    }
    child->update_ev_assigned();
  });
}

bool pl_item_t::rename_by_idl(const ITEMIDLIST* old_idl, const ITEMIDLIST* new_idl) {
  bool taken = false;
  for_each_walk_child(this, [&](pl_item_t* child) {
    if (!child->is_path_assign) {
      taken = child->rename_by_idl(old_idl, new_idl) || taken;
      return;
    }
    if (child->path.attributes & ATTR_LINK_PENDING || child->path.is_archive_member()) return;
    const ITEMIDLIST* target = child->path.idl.get();
    // On a match the branch ends whatever happens: a failed lookup leaves the node unchanged and
    // taken as it was.
    if (same_idl(target, old_idl)) {
      // The new item as its folder shows it.
      com_ptr_t<IShellFolder> folder;
      PCUITEMID_CHILD last = nullptr;
      if (is_empty_idlist(new_idl) ||
          FAILED(::SHBindToParent(new_idl, IID_IShellFolder, folder.put_void(), &last)))
        return;
      // GetAttributesOf takes the wanted bits in this variable and overwrites it with the answer,
      // so it is set anew before each call and masked again afterwards.
      SFGAOF attributes = renamed_attributes;
      if (FAILED(folder->GetAttributesOf(1, &last, &attributes))) attributes = 0;
      wchar_t name[512] = {};
      if (!filesys_t::get_disp_name_of(folder.get(), last, name, 512, attributes & renamed_attributes)) return;

      path_t renamed = child->path;
      pl_item_t* p = child->parent;
      // Below an assigned parent the new ids are the parent's own ids plus the last one, so the
      // node stays a direct child of its parent's list even where new_idl reaches the item by
      // another route.
      if (p && p->is_path_assign && p->path.idl.ptr) {
        renamed.idl.assign(p->path.idl.ptr, p->path.idl.size);
        renamed.idl.append(last, last->mkid.cb);
      } else {
        renamed.idl.assign(new_idl, idlist_size(new_idl));
      }
      renamed.disp_name.assign(name);
      renamed.attributes = (renamed.attributes & ~renamed_attributes) | (attributes & renamed_attributes);
      const wchar_t* text = renamed.path.c_str();
      std::wstring new_text(text, static_cast<size_t>(filesys_t::find_last_name(text) - text));
      new_text += name;
      // The archive's length moves with the text: "C:\a\b.zip" (10) renamed to "C:\a\long.zip"
      // (13) takes 11 to 14. The sum is signed because the name may get shorter, and it needs the
      // old size, so it comes before the assignment.
      if (renamed.container_len)
        renamed.container_len = static_cast<uint32_t>(static_cast<int64_t>(renamed.container_len) +
                                                      static_cast<int64_t>(new_text.size()) -
                                                      static_cast<int64_t>(renamed.path.size()));
      renamed.path.assign(new_text.c_str(), new_text.size());
      child->take_renamed_target(std::move(renamed), name);
      taken = true;
      return;
    }
    // Only targets above the renamed item are entered; other assigned branches cannot contain it.
    if (is_ancestor_idlist(target, old_idl) && enters(child)) taken = child->rename_by_idl(old_idl, new_idl) || taken;
  });
  return taken;
}

// Changes nothing in the tree. Each entry put in out carries a reference that the receiver must
// release. Nothing is collected when new_idl has no file-system path.
void pl_item_t::rename_by_path(const wchar_t* old_text, int depth, const ITEMIDLIST* new_idl,
                               std::vector<renamed_t>& out) {
  wchar_t new_fs[512];
  if (!get_path_from_idlist(new_idl, new_fs) || !new_fs[0]) return;
  for_each_walk_child(this, [&](pl_item_t* child) {
    // The depth is compared first, so the path is fetched only for nodes that can match.
    if (child->is_path_assign && child->get_depth() == depth && _wcsicmp(child->path.get_fs_path(), old_text) == 0) {
      std::wstring parent = filesys_t::get_parent_path(child->path.path.c_str());
      std::wstring text = parent;
      if (!parent.empty()) text += L'\\';
      // A search result keeps the full path in brackets as its last component, giving
      // "<Everything>\q\<C:\a\b>"; other nodes take just the new last name.
      if (child->path.kind == 3)
        text += std::wstring(L"<") + new_fs + L">";
      else
        text += filesys_t::find_last_name(new_fs);
      child->ref_count.fetch_add(1);
      out.push_back({child, std::move(text)});
      return;
    }
    if (enters(child) && child->max_depth >= depth) child->rename_by_path(old_text, depth, new_idl, out);
  });
}

void pl_item_t::take_renamed_target(path_t&& target, const wchar_t* file_name) {
  // The old length and unique name are read before the target is replaced: rebase cuts the old
  // prefix by that length, and the parent's remembered names are matched against the old one.
  const size_t old_len = path.path.size();
  const std::wstring old_unique = unique_name.c_str();
  path = std::move(target);
  path.fs_path_done = 0;
  path.is_fs_done = 0;
  name = path.disp_name;
  filesys_t::set_unique_name(this, file_name);
  if (parent) {
    // A parent remembers its current entry by unique name, so the renamed entry would no longer be
    // found as current without this.
    if (_wcsicmp(parent->current_name.c_str(), old_unique.c_str()) == 0) parent->current_name = unique_name;
    if (parent->is_root && _wcsicmp(parent->saved_current_name.c_str(), old_unique.c_str()) == 0)
      parent->saved_current_name = unique_name;
  }
  ++change_count;
  for (pl_item_t* child : children)
    if (!child->is_placeholder) child->rebase(path.idl.get(), 1, path.path.c_str(), old_len);
  if (parent) filesys_t::inst()->push_on_update_pl_item(parent);
}

// The level is the number of components between the renamed node and this one. With "C:\a" renamed
// to "C:\bcd", the node "C:\a\x\y" has level 2: its last two ids go behind the new ids, and "\x\y"
// goes behind the new prefix.
void pl_item_t::rebase(const ITEMIDLIST* parent_idl, int level, const wchar_t* new_prefix, size_t old_prefix_len) {
  if (is_path_assign && path.path.size() >= old_prefix_len) {
    const wchar_t* text = path.path.c_str();
    // Components inside an archive have no item ids of their own: their ids end at the archive.
    int kept = level;
    // For "C:\a\b.zip\d\e.png" at level 3 the container length is 11, two components follow it,
    // and one id is kept, that of the archive. The archive's own text is shorter than its
    // container length, so nothing is subtracted there.
    if (path.container_len && path.path.size() >= path.container_len)
      kept -= static_cast<int>(filesys_t::parse_path(text + path.container_len).size());
    std::vector<const SHITEMID*> ids = item_ids(path.idl.get());
    // Built in a separate buffer, because ids still points into path.idl.
    idlist_buffer_t rebased;
    rebased.assign(parent_idl, idlist_size(parent_idl));
    // Starts at the last kept ids, clamped to those that exist: of 5 ids with 2 kept, it copies
    // from index 3.
    for (size_t i = ids.size() - std::min(ids.size(), static_cast<size_t>(std::max(kept, 0))); i < ids.size(); ++i)
      rebased.append(ids[i], ids[i]->cb);
    path.idl = rebased;
    std::wstring new_text = std::wstring(new_prefix) + (text + old_prefix_len);
    if (path.container_len)
      path.container_len = static_cast<uint32_t>(static_cast<int64_t>(path.container_len) +
                                                 static_cast<int64_t>(new_text.size()) -
                                                 static_cast<int64_t>(path.path.size()));
    path.path.assign(new_text.c_str(), new_text.size());
    path.fs_path_done = 0;
    path.is_fs_done = 0;
    ++change_count;
  }
  // Also reached for a node that was skipped above. The ids and prefix stay those of the renamed
  // node; only the level grows.
  for (pl_item_t* child : children)
    if (!child->is_placeholder) child->rebase(parent_idl, level + 1, new_prefix, old_prefix_len);
}

}  // namespace g_t
