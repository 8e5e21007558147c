// What item paths compute on demand: the identifier list of a search result, the file-system test,
// the file-system path, folder and archive tests and the same-folder comparison. The asking thread;
// the parts that read the playlist tree or the search results take the file system's lock, and a
// node's target is examined outside it.
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

void path_t::everything_parse() {
  if (idl.ptr || kind < 3) return;
  filesys_t* fs = filesys_t::inst();
  // Parsed without the lock: the real item may lie on a slow disk or server.
  std::wstring real = filesys_t::expand_everything_path(path.c_str());
  path_t item;
  if (kind == 3) {
    ITEMIDLIST* parsed = nullptr;
    filesys_t::tls_t::inst()->desktop->ParseDisplayName(nullptr, nullptr, real.data(), nullptr, &parsed, nullptr);
    co_idlist_ptr_t owner(parsed);
    if (parsed && parsed->mkid.cb) item.idl.assign(parsed, idlist_size(parsed));
  } else if (!fs->make_path_fast_list(item, real.c_str())) {
    // Below a hit: the real path may run into an archive, which the fast resolver follows. Only the
    // list is wanted, so a member's attributes (which may ask a host) are not.
    return;
  }
  if (!item.idl.ptr) return;
  lock_t l(fs->cs);
  if (!idl.ptr) idl = item.idl;  // another thread may have stored it meanwhile
}

void path_t::resolve_link() {
  if (!(attributes & ATTR_LINK_PENDING)) return;
  if (kind != 0) everything_parse();
  path_t target;
  filesys_t* fs = filesys_t::inst();
  if (fs->expand_link(&target, this)) {
    uint32_t t = target.attributes;
    if (t & (SFGAO_FOLDER | SFGAO_STORAGE)) attributes |= SFGAO_FOLDER;
    if ((!(t & (SFGAO_FOLDER | SFGAO_STORAGE)) || (t & SFGAO_STREAM)) && fs->is_susie_archive_fast(target.disp_name.c_str())) {
      // The link itself becomes the archive's container.
      attributes |= SFGAO_FOLDER;
      container_len = static_cast<uint32_t>(path.size() + 1);
    }
  }
  attributes &= ~ATTR_LINK_PENDING;
}

bool path_t::is_filesystem() {
  if (is_fs_done) return is_fs;
  bool result = false;
  if (kind >= 3) {
    result = true;
  } else if (kind == 0 && is_pl_item) {
    // The node's target is examined outside the lock: binding it may resolve a link.
    path_t target;
    bool assigned = false;
    {
      lock_t l(filesys_t::inst()->cs);
      assigned = pl_item && pl_item->is_path_assign;
      if (assigned) target = pl_item->path;
    }
    result = assigned && target.is_filesystem();
  } else if (kind == 0 && idl.ptr && !(attributes & ATTR_PARTIAL) && (attributes & SFGAO_FILESYSTEM)) {
    // The item must bind as a folder that does not call itself a system item.
    com_ptr_t<IShellFolder> folder = filesys_t::inst()->bind_sf_real(this);
    SFGAOF asked = SFGAO_SYSTEM;
    result = folder && SUCCEEDED(folder->GetAttributesOf(0, nullptr, &asked)) && !(asked & SFGAO_SYSTEM);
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

uint32_t path_t::get_attributes() {
  if (kind != 0) everything_parse();
  if (attributes & (ATTR_LINK_PENDING | ATTR_PARTIAL)) attributes = filesys_t::inst()->get_attributes_of(this);
  return attributes;
}

bool path_t::is_folder() {
  resolve_link();
  return (attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) != 0;
}

}  // namespace g_t
