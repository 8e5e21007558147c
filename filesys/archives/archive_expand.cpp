// Resolution of archive member paths into the file the plug-in host opens and the member inside it:
// cached containers first, nested archives extracted into the file cache on the way, and archives
// whose names the ANSI code page cannot spell reached through their short names or a cached copy.
// Any thread that does not hold the file system's lock (the host is asked).
#include <windows.h>

#include <cstdlib>
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "filesys/archives/archive_listing.h"

namespace g_t {

namespace {

// Archives inside archives deeper than this are not followed: a member name whose text does not
// split back into the same components could otherwise make the extraction repeat without end.
constexpr int max_nesting = 16;

constexpr size_t short_path_capacity = 512;

bool is_path_below(const std::wstring& text, const std::wstring& parent) {
  return text.size() > parent.size() && text[parent.size()] == L'\\' &&
         _wcsnicmp(text.c_str(), parent.c_str(), parent.size()) == 0;
}

}  // namespace

bool filesys_t::expand(path_t* path, cache_entry_t** cache, file_info_entry_t** listing, std::string* container,
                       std::wstring* member, bool as_folder) {
  return expand_level(path, cache, listing, container, member, as_folder, 0);
}

bool filesys_t::expand_level(path_t* path, cache_entry_t** cache, file_info_entry_t** listing,
                             std::string* container, std::wstring* member, bool as_folder, int depth) {
  *cache = nullptr;
  if (listing) *listing = nullptr;
  container->clear();
  member->clear();
  path->resolve_link();

  // The nearest enclosing text that stands for a file: a cached container or the archive file.
  const std::wstring text = path->path.c_str();
  std::wstring cur = text;
  cache_entry_t* found = nullptr;
  for (;;) {
    if ((found = get_cache(cur.c_str()))) break;
    if (cur.size() < path->container_len) break;
    cur = get_parent_path(cur.c_str());
    if (cur.empty()) return false;
  }

  const std::wstring wide_container = found ? found->file : get_real_path(path);
  std::string ansi = wide_to_ansi_checked(wide_container.c_str());
  if (ansi.empty()) {
    // The host takes ANSI paths: an extracted file has one; an archive the code page cannot spell is
    // reached through a copy made earlier, its short name or a new copy.
    if (found) return false;
    if (cache_entry_t* copy = get_cache(wide_container.c_str())) ansi = wide_to_ansi_checked(copy->file.c_str());
    if (ansi.empty()) {
      wchar_t short_path[short_path_capacity] = {};
      DWORD n = ::GetShortPathNameW(wide_container.c_str(), short_path, short_path_capacity);
      if (n && n < short_path_capacity) ansi = wide_to_ansi_checked(short_path);
    }
    if (ansi.empty()) {
      int size = 0;
      void* bytes = read_whole_file(wide_container.c_str(), &size);
      bool copied = bytes && add_cache(wide_container.c_str(), bytes, size);
      std::free(bytes);
      if (!copied) return false;
      cache_entry_t* copy = get_cache(wide_container.c_str());
      if (copy) ansi = wide_to_ansi_checked(copy->file.c_str());
      if (ansi.empty()) return false;
    }
  }
  *container = ansi;

  auto as_container_itself = [&] {
    if (listing && as_folder) *listing = get_archive_info(container->c_str());
    *cache = found;
    return true;
  };
  if (path->container_len == text.size() + 1) return as_container_itself();

  std::wstring inside = text.size() > cur.size() ? text.substr(cur.size()) : std::wstring();
  if (!inside.empty() && inside.front() == L'\\') inside.erase(0, 1);
  if (!inside.empty() && inside.back() == L'\\') inside.pop_back();
  if (inside.empty()) return as_container_itself();

  listing_ref_t own(get_archive_info(container->c_str()));
  if (!own) return false;
  const bool open_as_folder = as_folder && is_susie_archive_fast(inside.c_str());
  for (const archive_member_t* record : own->members) {
    const std::wstring name = member_name(*record);
    if (is_path_below(name, inside) || (!open_as_folder && _wcsicmp(name.c_str(), inside.c_str()) == 0)) {
      *cache = found;
      *member = inside;
      if (listing) {
        own->add_ref();
        *listing = own.p;
      }
      return true;
    }
    if (is_path_below(inside, name) || (open_as_folder && _wcsicmp(name.c_str(), inside.c_str()) == 0)) {
      // The member lies in (or is) a nested archive: extract that, then resolve inside it.
      if (depth >= max_nesting) return false;
      const std::wstring key = cur.empty() ? name : cur + L"\\" + name;
      if (!add_cache(key.c_str(), container->c_str(), static_cast<int32_t>(record->position), record->name_ansi.c_str(),
                     (method_bits(*record) & ATTR_SEVEN_ZIP) != 0, false))
        return false;
      return expand_level(path, cache, listing, container, member, as_folder, depth + 1);
    }
  }
  return false;
}

}  // namespace g_t
