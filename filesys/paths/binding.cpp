// Binding an item, or its parent, as a shell folder of the calling thread; the Network folder is
// replaced by the thread's network servers folder. The thread that uses the returned folder.
#include "filesys/filesys_t.h"

namespace g_t {

namespace {

bool is_network_text(const filesys_t& fs, const wchar_t* text) {
  const wchar_t* network = fs.known_folder_name[known_network_idx];
  return network[0] && _wcsicmp(text, network) == 0;
}

com_ptr_t<IShellFolder> network_folder() { return com_ptr_t<IShellFolder>(filesys_t::tls_t::inst()->network_folder.get()); }

com_ptr_t<IShellFolder> desktop_folder() { return filesys_t::tls_t::inst()->desktop; }

}  // namespace

com_ptr_t<IShellFolder> filesys_t::bind_sf_real(path_t* path) {
  path->resolve_link();
  if (path->container_len || path->is_pl_item || path->kind == 1 || path->kind == 2) return {};
  if (path->kind >= 3) {
    // A result whose real item is gone has no list: it must not bind as the desktop.
    path->everything_parse();
    if (!path->idl.ptr) return {};
  }
  if (is_network_text(*this, path->path.c_str())) return network_folder();
  com_ptr_t<IShellFolder> folder;
  const ITEMIDLIST* list = path->idl.get();
  if (!list || !list->mkid.cb) return desktop_folder();
  // Through the desktop folder itself: Wine's SHBindToObject without a folder gives the desktop for
  // any list.
  if (FAILED(filesys_t::tls_t::inst()->desktop->BindToObject(list, nullptr, IID_IShellFolder, folder.put_void())))
    return {};
  return folder;
}

com_ptr_t<IShellFolder> filesys_t::bind_parent_sf_real(path_t* path, const ITEMIDLIST** child) {
  *child = nullptr;
  path->resolve_link();
  if (path->is_pl_item) return wcschr(path->path.c_str(), L'\\') ? com_ptr_t<IShellFolder>() : desktop_folder();
  if (path->kind == 1 || path->kind == 2) return {};
  path->everything_parse();
  if (!path->idl.ptr) return path->kind >= 3 ? com_ptr_t<IShellFolder>() : desktop_folder();
  if (is_network_text(*this, get_parent_path(path->path.c_str()).c_str())) return network_folder();
  if (path->is_archive_member()) return {};
  com_ptr_t<IShellFolder> parent;
  PCUITEMID_CHILD last = nullptr;
  if (FAILED(::SHBindToParent(path->idl.get(), IID_IShellFolder, parent.put_void(), &last))) return {};
  *child = last;
  return parent;
}

}  // namespace g_t
