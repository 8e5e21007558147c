// What item paths compute on demand: the identifier list of a search result, the file-system test,
// the file-system path, folder and archive tests and the same-folder comparison. The asking thread;
// the parts that read the playlist tree or the search results take the file system's lock.
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/pl_item_t.h"

namespace g_t {

void path_t::everything_parse() {
  if (idl.ptr || kind < 3) return;
  lock_t l(cs_t::inst());
  if (kind == 3) {
    std::wstring real = filesys_t::expand_everything_path(path.c_str());
    ITEMIDLIST* parsed = nullptr;
    filesys_t::tls_t::inst()->desktop->ParseDisplayName(nullptr, nullptr, real.data(), nullptr, &parsed, nullptr);
    if (!idl.ptr && parsed && parsed->mkid.cb) idl.assign(parsed, idlist_size(parsed));
    ::CoTaskMemFree(parsed);
  }
  // Items below a hit get their list from the fast resolver of real paths.
}

void path_t::resolve_link() {
  if (!(attributes & ATTR_LINK_PENDING)) return;
  everything_parse();
  // Examining the target takes the link expander of path resolution; until it runs the mark stays,
  // so that a later call looks again.
}

bool path_t::is_filesystem() {
  if (is_fs_done) return is_fs;
  bool result = false;
  if (kind >= 3) {
    result = true;
  } else if (kind == 0 && is_pl_item) {
    lock_t l(cs_t::inst());
    result = pl_item && pl_item->is_path_assign && pl_item->path.is_filesystem();
  } else if (kind == 0 && idl.ptr && !(attributes & ATTR_PARTIAL) && (attributes & SFGAO_FILESYSTEM)) {
    // The item must bind as a folder that does not call itself a system item.
    com_ptr_t<IShellFolder> folder;
    IShellFolder* desktop = filesys_t::tls_t::inst()->desktop.get();
    HRESULT bound = idl.size ? desktop->BindToObject(idl.get(), nullptr, IID_IShellFolder, folder.put_void())
                             : desktop->QueryInterface(IID_IShellFolder, folder.put_void());
    SFGAOF asked = SFGAO_SYSTEM;
    result = SUCCEEDED(bound) && SUCCEEDED(folder->GetAttributesOf(0, nullptr, &asked)) && !(asked & SFGAO_SYSTEM);
  }
  is_fs = result;
  is_fs_done = 1;
  return result;
}

const wchar_t* path_t::get_fs_path() {
  if (fs_path_done) return fs_path.c_str();
  fs_path_done = 1;
  if (is_archive_member() || kind == 1 || kind == 2 || is_pl_item) return fs_path.c_str();
  if (kind >= 3) everything_parse();
  if (kind == 0 && !idl.ptr) {
    const wchar_t* desktop = filesys_t::inst()->known_folder_path[0];
    fs_path.assign(desktop ? desktop : L"");
    return fs_path.c_str();
  }
  wchar_t text[512];
  get_path_from_idlist(idl.get(), text);
  fs_path.assign(text);
  return fs_path.c_str();
}

const ITEMIDLIST* path_t::get_idl() {
  if (is_pl_item && pl_item && pl_item->is_path_assign) return pl_item->path.get_idl();
  everything_parse();
  return idl.get();
}

bool path_t::is_same_idl(path_t& other) {
  path_t* a = this;
  path_t* b = &other;
  // Playlist nodes stand for their targets; a node without one lies in no folder.
  for (path_t** p : {&a, &b}) {
    if (!(*p)->is_pl_item) continue;
    if (!(*p)->pl_item || !(*p)->pl_item->is_path_assign) return false;
    *p = &(*p)->pl_item->path;
  }
  if (a->kind == 1 || a->kind == 2 || b->kind == 1 || b->kind == 2) return false;
  a->everything_parse();
  b->everything_parse();
  return is_same_parent_idlist(a->idl.get(), b->idl.get());
}

bool path_t::is_archive_member() {
  resolve_link();
  return container_len != 0 && path.size() >= container_len;
}

bool path_t::is_folder() {
  resolve_link();
  return (attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0;
}

}  // namespace g_t
