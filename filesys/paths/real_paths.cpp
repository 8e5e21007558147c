// The real file-system path of an item and the text that identifies it. The calling thread; playlist
// nodes are read under the file system's lock and their targets examined outside it.
#include <shlobj.h>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

// Room for the longest path the system knows, so that no path is returned cut short.
constexpr UINT real_path_capacity = 32768;

std::wstring path_from_idlist(const ITEMIDLIST* list) {
  std::wstring text(real_path_capacity, L'\0');
  if (!::SHGetPathFromIDListEx(list, text.data(), real_path_capacity, GPFIDL_DEFAULT)) return {};
  text.resize(wcslen(text.c_str()));
  if (!text.empty() && text.back() == L'\\') text.pop_back();
  return text;
}

}  // namespace

std::wstring filesys_t::get_real_path(path_t* path) {
  path->everything_parse();
  if (path->kind == 1 || path->kind == 2) return {};
  if (path->is_pl_item) {
    path_t target;
    {
      lock_t l(cs);
      if (!path->pl_item || !path->pl_item->is_path_assign) return {};
      target = path->pl_item->path;
    }
    return get_real_path(&target);
  }
  const ITEMIDLIST* list = path->idl.get();
  if (list && list->mkid.cb) return path_from_idlist(list);
  // Only the desktop has an empty list; a search result whose real item is gone has no path.
  if (!list && path->kind >= 3) return {};
  wchar_t desktop[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_DESKTOP, nullptr, SHGFP_TYPE_CURRENT, desktop);
  return desktop;
}

std::wstring filesys_t::get_unique_path(path_t* path) {
  path_t target;
  if (path->attributes & SFGAO_LINK) {
    // A link stands for its target; one whose target cannot be read keeps its own item as the key.
    if (expand_link(&target, path)) path = &target;
  }
  if (path->kind == 1 || path->kind == 2) return path->path.c_str();
  if (path->kind >= 3) return expand_everything_path(path->path.c_str());
  if (path->is_pl_item) {
    path_t own;
    {
      lock_t l(cs);
      pl_item_t* node = path->pl_item;
      if (!node) return {};
      if (!node->is_path_assign) return node->get_fullpath();
      own = node->path;
    }
    return get_unique_path(&own);
  }
  std::wstring real = get_real_path(path);
  if (real.empty()) return path->path.c_str();
  if (path->is_archive_member()) real += L"\\" + std::wstring(path->path.c_str() + path->container_len);
  return real;
}

}  // namespace g_t
