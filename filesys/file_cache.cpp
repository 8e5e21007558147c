// The file cache: temporary files that stand for archives and members, kept for the life of the program
// and deleted at its end. Any thread; the entries are read and changed under the file system's lock,
// files are written and hosts asked outside it.
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/temp_file.h"
#include "core/base/text_utils.h"
#include "core/clients/sandbox.h"
#include "filesys/archives/archive_listing.h"
#include "filesys/view_links.h"

namespace g_t {

namespace {

filesys_t::cache_entry_t* find_entry(const std::vector<filesys_t::cache_entry_t*>& cache, const wchar_t* key) {
  for (filesys_t::cache_entry_t* entry : cache)
    if (_wcsicmp(entry->key.c_str(), key) == 0) return entry;
  return nullptr;
}

// Whether a path names a file strictly inside `folder` (the hosts' temporary folder), once "." and
// ".." are worked out.
bool is_in_temp_folder(const std::wstring& path, const std::wstring& folder) {
  if (path.empty()) return false;
  DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (!n) return false;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full.size() > folder.size() && _wcsnicmp(full.c_str(), folder.c_str(), folder.size()) == 0;
}

// The file name a cached copy is named after: the key's text after its last backslash.
const wchar_t* last_component(const wchar_t* key) {
  const wchar_t* slash = wcsrchr(key, L'\\');
  return slash ? slash + 1 : key;
}

}  // namespace

HWND calling_window() {
  auto& handle = view_links_t::inst().window_handle;
  return handle ? handle(g_wid) : nullptr;
}

sandbox_t* filesys_t::host_pool() { return hosts ? hosts : sandbox_t::inst(); }

filesys_t::cache_entry_t* filesys_t::get_cache(const wchar_t* key) {
  lock_t l(cs);
  return find_entry(file_cache, key);
}

filesys_t::cache_entry_t* filesys_t::get_cache2(const wchar_t* key) {
  lock_t l(cs);
  return find_entry(file_cache2, key);
}

bool filesys_t::add_cache(const wchar_t* key, const void* data, int32_t size) {
  if (size < 0) return false;
  std::wstring file;
  file_handle_t out(make_temp_file(last_component(key), file));
  if (!out.valid()) return false;
  DWORD written = 0;
  if (!::WriteFile(out.get(), data, static_cast<DWORD>(size), &written, nullptr) || written != static_cast<DWORD>(size)) {
    out.reset();
    ::DeleteFileW(file.c_str());
    return false;
  }
  {
    lock_t l(cs);
    file_cache.push_back(new cache_entry_t{key, file});
  }
  return true;
}

bool filesys_t::add_cache(const wchar_t* key, const char* archive, int32_t position, const char* name,
                          bool is_seven_zip, bool) {
  return add_host_file(file_cache, key,
                       host_pool()->get_file_file(calling_window(), archive, position, name, is_seven_zip));
}

bool filesys_t::add_cache2(const wchar_t* key, const char* archive, int32_t position, const char* name,
                           bool is_seven_zip, bool) {
  return add_host_file(file_cache2, key,
                       host_pool()->get_file_file(calling_window(), archive, position, name, is_seven_zip));
}

bool filesys_t::add_host_file(std::vector<cache_entry_t*>& cache, const wchar_t* key, const std::string& reply) {
  if (reply.empty()) return false;
  std::wstring file = ansi_to_wide(reply.c_str());
  if (!is_in_temp_folder(file, ansi_to_wide(host_pool()->options().member_folder.c_str()))) return false;
  lock_t l(cs);
  cache.push_back(new cache_entry_t{key, file});
  return true;
}

void filesys_t::release_file_cache() {
  std::vector<cache_entry_t*> entries;
  {
    lock_t l(cs);
    for (std::vector<cache_entry_t*>* cache : {&file_cache, &file_cache2}) {
      entries.insert(entries.end(), cache->begin(), cache->end());
      cache->clear();
    }
  }
  // The files go outside the program-wide lock: a delete can wait on the disk.
  for (cache_entry_t* entry : entries) {
    ::DeleteFileW(entry->file.c_str());
    delete entry;
  }
}

}  // namespace g_t
