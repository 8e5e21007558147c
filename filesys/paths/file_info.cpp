// What is known of an item without reading it: size and times from the file or a directory search,
// the item-information cache, and whether one path text lies below another. Loader threads and async
// operations; playlist entries are read under the file system's lock, files outside it.
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"

namespace g_t {

namespace {

uint64_t to_u64(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

struct found_t {
  uint64_t created = 0, accessed = 0, written = 0, size = 0;
};

// A directory search for the path itself; false when nothing answers.
bool find_one(const std::wstring& real, found_t& out) {
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(real.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  out.created = to_u64(data.ftCreationTime);
  out.accessed = to_u64(data.ftLastAccessTime);
  out.written = to_u64(data.ftLastWriteTime);
  out.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

// The times (and, with `size`, the size) of an open file or folder.
bool read_open(HANDLE file, found_t& out, bool size) {
  FILETIME c, a, w;
  if (!::GetFileTime(file, &c, &a, &w)) return false;
  out.created = to_u64(c);
  out.accessed = to_u64(a);
  out.written = to_u64(w);
  LARGE_INTEGER length = {};
  if (size && ::GetFileSizeEx(file, &length)) out.size = static_cast<uint64_t>(length.QuadPart);
  return true;
}

}  // namespace

bool filesys_t::get_file_info(path_t* path, file_info_t* out) {
  *out = file_info_t();
  path_t target;
  if (path->is_pl_item) return get_pl_entry_target(path, target) ? get_file_info(&target, out) : true;
  if (path->is_archive_member()) return get_member_info(path, out);
  std::wstring real = get_real_path(path);
  found_t found;
  file_handle_t file(::CreateFileW(real.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.valid() || !read_open(file.get(), found, true)) find_one(real, found);
  out->created = found.created;
  out->accessed = found.accessed;
  out->written = found.written;
  out->size = found.size;
  get_file_type(path, &out->type_name);
  return true;
}

bool filesys_t::get_file_time(path_t* path, uint64_t* created, uint64_t* accessed, uint64_t* written) {
  {
    lock_t l(cs);
    if (const file_info_t* cached = get_file_info_cache(path)) {
      *created = cached->created;
      *accessed = cached->accessed;
      *written = cached->written;
      return true;
    }
  }
  std::wstring real = get_real_path(path);
  if (real.empty()) return false;
  found_t found;
  file_handle_t file(::CreateFileW(real.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!(file.valid() && read_open(file.get(), found, false)) && !find_one(real, found)) return false;
  *created = found.created;
  *accessed = found.accessed;
  *written = found.written;
  return true;
}

const file_info_t* filesys_t::get_file_info_cache(path_t* path) {
  if (!path->path.size()) return nullptr;
  lock_t l(&file_info_cache.lock);
  auto at = file_info_cache.map.find(path->path.c_str());
  return at == file_info_cache.map.end() ? nullptr : &file_info_cache.slots[at->second];
}

bool filesys_t::is_parent(const wchar_t* parent, const wchar_t* child) {
  const size_t n = wcslen(parent);
  if (n == 0) return true;
  if (_wcsicmp(parent, child) == 0) return false;
  return wcslen(child) > n && _wcsnicmp(parent, child, n) == 0 && child[n] == L'\\';
}

}  // namespace g_t
