// The bytes and the type text of an item: files read whole, shell links and playlist entries followed
// to their targets, archive members asked of the plug-in host. Loader threads and async operations;
// playlist entries are read under the file system's lock, files outside it.
#include <windows.h>
#include <shlwapi.h>
#include <shellapi.h>

#include <cstdlib>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "filesys/archives/archive_listing.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"

namespace g_t {

bool filesys_t::get_pl_entry_target(path_t* path, path_t& out) {
  lock_t l(cs);
  if (!path->pl_item || !path->pl_item->is_path_assign) return false;
  out = path->pl_item->path;
  return true;
}

void* filesys_t::get_file_data(path_t* path, int* size) {
  *size = 0;
  path_t target;
  if (path->is_pl_item) return get_pl_entry_target(path, target) ? get_file_data(&target, size) : nullptr;
  if (path->attributes & SFGAO_LINK) return expand_link(&target, path) ? get_file_data(&target, size) : nullptr;
  if (path->is_archive_member()) return get_file_data_susie(path, size);
  return read_whole_file(get_real_path(path).c_str(), size);
}

void* read_whole_file(const wchar_t* name, int* size) {
  *size = 0;
  file_handle_t file(::CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return nullptr;
  LARGE_INTEGER length = {};
  if (!::GetFileSizeEx(file.get(), &length) || length.HighPart != 0 || length.LowPart >= 0x7FFFFFFFu) return nullptr;
  const DWORD bytes = length.LowPart;
  void* buffer = std::malloc(bytes ? bytes : 1);
  if (!buffer) return nullptr;
  DWORD got = 0;
  if (!::ReadFile(file.get(), buffer, bytes, &got, nullptr) || got != bytes) {
    std::free(buffer);
    return nullptr;
  }
  *size = static_cast<int>(bytes);
  return buffer;
}

bool filesys_t::get_file_type(path_t* path, path_wstring_t* out) {
  out->clear();
  path_t target;
  if (path->is_pl_item) {
    if (get_pl_entry_target(path, target)) get_file_type(&target, out);
    return true;
  }
  if (path->is_archive_member()) {
    if (path->attributes & SFGAO_FOLDER) {
      out->assign(ui_text(L"フォルダ"));
    } else {
      std::wstring name = get_filename(path);
      const wchar_t* dot = ::PathFindExtensionW(name.c_str());
      if (*dot) out->assign(dot + 1);
    }
    return true;
  }
  path->everything_parse();
  ITEMIDLIST desktop = {};
  const ITEMIDLIST* list = path->idl.ptr ? path->idl.get() : &desktop;
  SHFILEINFOW info = {};
  if (::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof info, SHGFI_PIDL | SHGFI_TYPENAME))
    out->assign(info.szTypeName);
  return true;
}

bool filesys_t::is_missing(path_t* path) {
  if (path->is_archive_member()) return false;
  std::wstring real = get_real_path(path);
  return !real.empty() && ::GetFileAttributesW(real.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace g_t
