// The file-list view's edit commands: copy, cut and paste through the clipboard, and delete to the
// Recycle Bin, out of the playlist or out of the saved searches. UI thread.
//
// The program-wide lock is held only while playlist nodes are read: their targets and references are
// gathered under it and the shell is called after it is released, since the shell's confirmation is
// modal and would otherwise stall every loader, the saver and the search replies while it is shown.
#include <shlobj.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/base/defer_list.h"
#include "core/base/idlist.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_view.h"
#include "ui/dnd/data_object.h"

namespace g_t {

namespace {
// Runs `verb` of a shell context menu as a plain invocation from `owner`.
void invoke_verb(IContextMenu* menu, HWND owner, const char* verb) {
  CMINVOKECOMMANDINFO info = {};
  info.cbSize = sizeof(info);
  info.hwnd = owner;
  info.lpVerb = verb;
  info.nShow = SW_SHOWNORMAL;
  menu->InvokeCommand(&info);
}

// The node references gathered for a delete, dropped when it ends.
struct node_refs_t {
  ~node_refs_t() {
    for (pl_item_t* node : nodes) node->release();
  }
  pl_item_t* take(pl_item_t* node) {
    node->ref_count.fetch_add(1);
    nodes.push_back(node);
    return node;
  }
  std::vector<pl_item_t*> nodes;
};

// A playlist entry listed by an assigned folder stands for its target file.
bool stands_for_target(const pl_item_t* node) {
  return node && node->is_path_assign && node->parent && node->parent->is_path_assign;
}

// The identifier list without its last item id; an empty list for a desktop child.
idlist_buffer_t parent_list(const ITEMIDLIST* list) {
  idlist_buffer_t parent;
  if (!list) return parent;
  ITEMIDLIST* copy = ::ILClone(list);
  if (!copy) return parent;
  ::ILRemoveLastID(copy);
  if (copy->mkid.cb) parent.assign(copy, idlist_size(copy));
  ::ILFree(copy);
  return parent;
}

bool same_list(const idlist_buffer_t& a, const idlist_buffer_t& b) {
  const ITEMIDLIST* x = a.get();
  const ITEMIDLIST* y = b.get();
  const bool x_empty = !x || !x->mkid.cb, y_empty = !y || !y->mkid.cb;
  if (x_empty || y_empty) return x_empty && y_empty;
  return ::ILIsEqual(x, y) != FALSE;
}
}  // namespace

void filelist_view_t::paste_from_clipboard(path_t* folder) {
  if (folder->container_len != 0 || folder->is_pl_item) return;
  const ITEMIDLIST* child = nullptr;
  com_ptr_t<IShellFolder> parent = filesys_t::inst()->bind_parent_sf_real(folder, &child);
  if (!parent || !child) return;
  com_ptr_t<IContextMenu> menu;
  if (FAILED(parent->GetUIObjectOf(handle.get(), 1, &child, IID_IContextMenu, nullptr, menu.put_void()))) return;
  invoke_verb(menu.get(), handle.get(), "paste");
}

void filelist_view_t::copy_to_clipboard(path_t** paths, int count, bool cut) {
  if (count <= 0) return;
  const int entries = static_cast<int>(std::count_if(paths, paths + count, [](path_t* p) { return p->is_pl_item != 0; }));
  const int members =
      static_cast<int>(std::count_if(paths, paths + count, [](path_t* p) { return p->is_archive_member(); }));
  if ((entries && entries != count) || (members && members != count)) return;
  if (entries) {
    // Playlist entries copy the files they point at.
    std::vector<path_t> targets;
    {
      lock_t hold(lock);
      for (int i = 0; i < count; ++i)
        if (paths[i]->pl_item && paths[i]->pl_item->is_path_assign) targets.push_back(paths[i]->pl_item->path);
    }
    if (targets.empty()) return;
    std::vector<path_t*> pointers;
    for (path_t& t : targets) pointers.push_back(&t);
    copy_to_clipboard(pointers.data(), static_cast<int>(pointers.size()), cut);
    return;
  }
  if (members) {
    DWORD effects = 0;
    data_object_base_t* data = data_object_base_t::create_data_object(paths, count, &effects);
    if (!data) return;
    if (effects & DROPEFFECT_COPY) ::OleSetClipboard(data);
    data->Release();
    return;
  }
  std::vector<const ITEMIDLIST*> lists;
  bool one_folder = true;
  for (int i = 0; i < count; ++i) {
    paths[i]->everything_parse();
    const ITEMIDLIST* list = paths[i]->get_idl();
    if (!list) return;
    lists.push_back(list);
    if (i > 0 && !same_list(parent_list(list), parent_list(lists[0]))) one_folder = false;
  }
  // Items of one folder are asked of that folder by their last ids: Wine's desktop folder reads only
  // the first id of a longer list. Items of several folders go through the desktop whole.
  com_ptr_t<IShellFolder> folder = filesys_t::tls_t::inst()->desktop;
  const ITEMIDLIST* first_child = nullptr;
  if (one_folder) {
    com_ptr_t<IShellFolder> parent = filesys_t::inst()->bind_parent_sf_real(paths[0], &first_child);
    if (parent && first_child) {
      folder = parent;
      for (const ITEMIDLIST*& list : lists) list = ::ILFindLastID(list);
    }
  }
  com_ptr_t<IContextMenu> menu;
  if (FAILED(folder->GetUIObjectOf(handle.get(), static_cast<UINT>(lists.size()), lists.data(), IID_IContextMenu,
                                   nullptr, menu.put_void())))
    return;
  invoke_verb(menu.get(), handle.get(), cut ? "cut" : "copy");
}

void filelist_view_t::delete_files(path_t** paths, int count) {
  if (count <= 0) return;
  filesys_t* fs = filesys_t::inst();
  if (std::all_of(paths, paths + count, [](path_t* p) { return p->kind == 2; })) {
    fs->remove_ev_items(paths, count);
    return;
  }
  node_refs_t refs;
  defer_list_t cleanup;
  cleanup.add([this] { start_load_info_select(); });
  for (int i = 0; i < count; ++i)
    if (paths[i]->is_archive_member()) return;
  // What each path stands for, gathered under the lock: itself, or the target of an entry that an
  // assigned folder lists. `listed[i]` is false for an entry that stands for no target.
  std::vector<path_t> stand_ins(static_cast<size_t>(count));
  std::vector<bool> listed(static_cast<size_t>(count), true);
  std::vector<pl_item_t*> nodes(static_cast<size_t>(count), nullptr);
  {
    lock_t hold(lock);
    for (int i = 0; i < count; ++i) {
      if (!paths[i]->is_pl_item) continue;
      pl_item_t* node = paths[i]->pl_item;
      if (!node) {
        listed[i] = false;
        continue;
      }
      nodes[i] = refs.take(node);
      listed[i] = stands_for_target(node);
      if (listed[i]) stand_ins[i] = node->path;
    }
  }
  auto stand_in = [&](int i) { return paths[i]->is_pl_item ? &stand_ins[i] : paths[i]; };
  for (int i = 0; i < count; ++i)
    if (listed[i] && stand_in(i)->is_archive_member()) return;
  if (delete_by_shell_verb(paths, count, stand_ins, listed)) return;
  if (delete_playlist_entries(nodes)) return;
  delete_real_files(paths, count, stand_ins, listed);
}

bool filelist_view_t::delete_by_shell_verb(path_t** paths, int count, std::vector<path_t>& stand_ins,
                                           const std::vector<bool>& listed) {
  auto item = [&](int i) { return paths[i]->is_pl_item ? &stand_ins[i] : paths[i]; };
  if (!listed[0]) return false;
  path_t* first = item(0);
  first->everything_parse();
  const ITEMIDLIST* first_child = nullptr;
  com_ptr_t<IShellFolder> parent = filesys_t::inst()->bind_parent_sf_real(first, &first_child);
  if (!parent || !first_child) return false;
  const idlist_buffer_t folder = parent_list(first->get_idl());
  std::vector<const ITEMIDLIST*> children = {first_child};
  for (int i = 1; i < count; ++i) {
    if (!listed[i]) return false;
    path_t* p = item(i);
    p->everything_parse();
    const ITEMIDLIST* list = p->get_idl();
    if (!list || !list->mkid.cb || !same_list(parent_list(list), folder)) return false;
    children.push_back(::ILFindLastID(list));
  }
  com_ptr_t<IContextMenu> menu;
  if (SUCCEEDED(parent->GetUIObjectOf(handle.get(), static_cast<UINT>(children.size()), children.data(),
                                      IID_IContextMenu, nullptr, menu.put_void())))
    invoke_verb(menu.get(), handle.get(), "delete");
  return true;
}

bool filelist_view_t::delete_playlist_entries(std::vector<pl_item_t*> nodes) {
  {
    lock_t hold(lock);
    for (pl_item_t* node : nodes)
      if (!node || !node->parent || node->is_temp || node->parent->is_path_assign || node->path.is_archive_member())
        return false;
  }
  // The playlist's own undo can bring them back.
  filesys_t::inst()->delete_pl_items(nodes.data(), static_cast<int>(nodes.size()));
  return true;
}

void filelist_view_t::delete_real_files(path_t** paths, int count, std::vector<path_t>& stand_ins,
                                        const std::vector<bool>& listed) {
  std::vector<wchar_t> list;
  for (int i = 0; i < count; ++i) {
    if (!listed[i]) return;
    const std::wstring real = filesys_t::inst()->get_real_path(paths[i]->is_pl_item ? &stand_ins[i] : paths[i]);
    if (real.empty()) return;
    list.insert(list.end(), real.begin(), real.end());
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  SHFILEOPSTRUCTW op = {};
  op.hwnd = handle.get();
  op.wFunc = FO_DELETE;
  op.pFrom = list.data();
  op.fFlags = FOF_ALLOWUNDO;
  ::SHFileOperationW(&op);
}

}  // namespace g_t
