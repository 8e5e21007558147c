// Icons of items: a fast system image-list index by kind and extension (cached per extension for the
// life of the program), and the item's own icon as the shell shows it. Loader threads and the UI
// thread; the cache is used under the program-wide section.
#include <windows.h>
#include <shellapi.h>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

constexpr UINT by_name_flags = SHGFI_ICON | SHGFI_ICONLOCATION | SHGFI_USEFILEATTRIBUTES;
constexpr UINT by_list_flags = SHGFI_PIDL | SHGFI_ICON | SHGFI_ICONLOCATION;

// The index the shell gives for a file name alone (the item is not read); its icon is not kept.
int index_by_name(const wchar_t* name) {
  SHFILEINFOW info = {};
  ::SHGetFileInfoW(name, 0, &info, sizeof info, by_name_flags);
  if (info.hIcon) ::DestroyIcon(info.hIcon);
  return info.iIcon;
}

int image_count(int size) {
  int count = 0;
  if (IImageList* list = filesys_t::get_img_list(size)) list->GetImageCount(&count);
  return count;
}

// The extension of a display name from its last ".", with the dot; empty when there is none.
std::wstring extension_of(const wchar_t* name) {
  const wchar_t* dot = wcsrchr(name, L'.');
  return dot ? std::wstring(dot) : std::wstring();
}

}  // namespace

int filesys_t::load_icon_idx_fast(path_t* path) {
  if (path->kind == 1 || path->kind == 2 || (path->attributes & SFGAO_LINK)) return 0;
  if (path->is_pl_item) {
    lock_t l(cs);
    if (!path->pl_item || !path->pl_item->is_path_assign) return 0;
  }
  if (path->is_folder() && (!path->container_len || path->is_archive_member())) return folder_icon_idx;
  std::wstring ext = extension_of(path->disp_name.c_str());
  {
    lock_t l(cs);
    auto hit = icon_idx_cache.find(ext);
    if (hit != icon_idx_cache.end()) return hit->second;
  }
  // The shell is asked outside the lock; two threads asking at once store the same answer.
  int index = index_by_name(path->disp_name.c_str());
  if (index < 0) index = 0;
  lock_t l(cs);
  icon_idx_cache[ext] = index;
  return index;
}

void filesys_t::load_icon(IShellFolder* parent, path_t* path, int size, HICON* icon, int* idx) {
  HICON handle = nullptr;
  int index = -1;
  struct outputs_t {
    HICON& handle;
    int& index;
    HICON* icon;
    int* idx;
    ~outputs_t() {
      if (icon) *icon = handle;
      else if (handle) ::DestroyIcon(handle);
      if (idx) *idx = index;
    }
  } outputs{handle, index, icon, idx};

  if (path->is_pl_item) {
    path_t target;
    {
      lock_t l(cs);
      pl_item_t* node = path->pl_item;
      if (!node) return;
      if (!node->is_path_assign) {
        handle = ::DuplicateIcon(nullptr, playlist_item_icon);
        return;
      }
      target = node->path;
    }
    load_icon(parent, &target, size, &handle, &index);
    return;
  }
  if (path->kind != 0) {
    path->everything_parse();
    if (path->kind == 1 || path->kind == 2) {
      handle = ::DuplicateIcon(nullptr, everything_item_icon);
      return;
    }
  }
  if (!parent) {
    index = index_by_name(get_filename(path).c_str());
    if (index == 0 && path->is_folder()) index = folder_icon_idx;
    return;
  }

  const ITEMIDLIST* last = path->idl.ptr ? ::ILFindLastID(path->idl.get()) : nullptr;
  com_ptr_t<IExtractIconW> extract;
  if (FAILED(parent->GetUIObjectOf(nullptr, last ? 1 : 0, last ? &last : nullptr, IID_IExtractIconW, nullptr,
                                   extract.put_void())))
    extract.reset();
  const bool usable = path->idl.ptr || !path->path.size();
  const int count = image_count(size);
  wchar_t location[512] = {};
  int location_index = 0;
  if (extract && usable) {
    UINT flags = 0;
    // An empty location names an index of the system image list.
    if (SUCCEEDED(extract->GetIconLocation(0, location, 512, &location_index, &flags)) && !location[0] &&
        location_index >= 0 && location_index < count) {
      index = location_index;
      return;
    }
  }
  if (path->idl.ptr) {
    SHFILEINFOW info = {};
    ::SHGetFileInfoW(reinterpret_cast<const wchar_t*>(path->idl.get()), 0, &info, sizeof info, by_list_flags);
    if (info.iIcon >= 0 && info.iIcon < count) {
      if (info.hIcon) ::DestroyIcon(info.hIcon);
      index = info.iIcon;
      return;
    }
    handle = info.hIcon;
  }
  if (extract && usable) {
    HICON large = nullptr, small = nullptr;
    if (SUCCEEDED(extract->Extract(location, location_index, &large, &small, MAKELONG(size, size))) && large) {
      if (handle) ::DestroyIcon(handle);
      handle = large;
    } else if (large) {
      ::DestroyIcon(large);
    }
    if (small && small != large) ::DestroyIcon(small);
  }
}

}  // namespace g_t
