// Attribute bits of any item: shell children, playlist nodes, "<Everything>" items and archive
// members. The calling thread's folders; playlist nodes are read under the file system's lock.
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

constexpr uint32_t child_attributes_asked = SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_STORAGE |
                                            SFGAO_CANRENAME | SFGAO_LINK | SFGAO_STREAM | SFGAO_FOLDER |
                                            SFGAO_FILESYSTEM;

}  // namespace

uint32_t filesys_t::get_attributes_of(IShellFolder* folder, const ITEMIDLIST* child, const wchar_t* name) {
  SFGAOF attributes = child_attributes_asked;
  HRESULT hr = child ? folder->GetAttributesOf(1, &child, &attributes) : folder->GetAttributesOf(0, nullptr, &attributes);
  if (FAILED(hr)) return 0;
  attributes &= child_attributes_asked;
  if ((attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) && !(attributes & SFGAO_STREAM)) return attributes;
  if (is_susie_archive_fast(name)) attributes |= SFGAO_FOLDER;
  return attributes;
}

uint32_t filesys_t::get_attributes_of(path_t* path) {
  if (path->is_pl_item) {
    TRACE(0 <= g_wid && g_wid < MAX_WINDOW);
    // The node is read under the lock; its target is asked outside it, since that may resolve a link.
    path_t target;
    uint32_t attributes = 0;
    bool assigned = false;
    {
      lock_t l(cs);
      pl_item_t* node = path->pl_item;
      if (!node) return 0;
      bool in_virtual_folder = node->parent && !node->parent->is_path_assign;
      assigned = node->is_path_assign;
      if (assigned) {
        target = node->path;
        attributes = in_virtual_folder ? SFGAO_CANDELETE : 0;
      } else {
        attributes = node->is_root ? SFGAO_FOLDER : SFGAO_FOLDER | SFGAO_CANRENAME;
        if (node->is_temp) attributes &= ~SFGAO_CANRENAME;
        if (in_virtual_folder) attributes |= SFGAO_CANMOVE | SFGAO_CANDELETE;
      }
    }
    return assigned ? get_attributes_of(&target) | attributes : attributes;
  }
  if (path->kind != 0) {
    size_t parts = parse_path(path->path.c_str()).size();
    if (parts <= 1) return SFGAO_FOLDER;
    if (parts == 2) return SFGAO_FOLDER | SFGAO_CANRENAME | SFGAO_CANLINK;
    path->everything_parse();
    if (!path->idl.ptr) return 0;  // the real item is gone
    path_t item = *path;
    item.kind = 0;
    return get_attributes_of(&item);
  }
  const ITEMIDLIST* child = nullptr;
  com_ptr_t<IShellFolder> parent = bind_parent_sf_real(path, &child);
  if (parent) {
    // Below the network servers folder the shell gives no child: the server is the list's last item.
    if (!child && path->idl.ptr && path->idl.size) child = path->idl.last;
    if (path->attributes & SFGAO_LINK) {
      uint32_t attributes = get_attributes_of(parent.get(), child, path->path.c_str());
      path_t target;
      if (expand_link(&target, path)) attributes |= get_attributes_of(&target);
      return attributes;
    }
    return get_attributes_of(parent.get(), child, get_filename(path).c_str());
  }
  if (!path->is_archive_member()) return 0;
  return get_member_attributes(path);
}

}  // namespace g_t
