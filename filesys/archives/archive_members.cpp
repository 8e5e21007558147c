// Archive members as items: their names and attributes inside resolved paths, their bytes and their
// size and times, all from their archives' listings and the plug-in host. Any thread that does not
// hold the file system's lock.
#include <shlwapi.h>

#include <cstdlib>
#include <cwchar>

#include "core/clients/sandbox.h"
#include "filesys/archives/archive_listing.h"

namespace g_t {

namespace {

constexpr uint32_t member_base_attributes = SFGAO_READONLY | SFGAO_CANCOPY;

struct resolved_t {
  filesys_t::cache_entry_t* cache = nullptr;
  listing_ref_t listing;
  std::string container;
  std::wstring member;
};

bool resolve(filesys_t& fs, path_t* path, resolved_t& r) {
  return fs.expand(path, &r.cache, &r.listing.p, &r.container, &r.member, false);
}

}  // namespace

bool filesys_t::resolve_archive_member(path_t& out) {
  resolved_t r;
  if (!resolve(*this, &out, r)) return false;
  bool named = !r.listing;  // without a listing the path is an extracted nested archive itself
  for (size_t i = 0; r.listing && i < r.listing->members.size() && !named; ++i)
    named = _wcsnicmp(member_name(*r.listing->members[i]), r.member.c_str(), r.member.size()) == 0;
  if (named) out.disp_name.assign(find_last_name(out.path.c_str()));
  out.attributes = get_attributes_of(&out);
  return out.attributes != 0;
}

uint32_t filesys_t::get_member_attributes(path_t* path) {
  resolved_t r;
  if (!resolve(*this, path, r)) return 0;
  if (!r.listing) return get_nested_archive_attributes(path);
  for (const archive_member_t* record : r.listing->members) {
    const uint32_t bits = method_bits(*record);
    const wchar_t* name = member_name(*record);
    if (_wcsicmp(name, r.member.c_str()) == 0)
      return bits | member_base_attributes | (is_susie_archive_fast(name) ? SFGAO_FOLDER : 0);
    if (is_parent(r.member.c_str(), name)) return bits | member_base_attributes | SFGAO_FOLDER;
  }
  return 0;
}

uint32_t filesys_t::get_nested_archive_attributes(path_t* path) {
  // The archive's record is in the listing of the folder around it, opened as a folder.
  path_t around = *path;
  const std::wstring parent = get_parent_path(path->path.c_str());
  around.path.assign(parent.c_str(), parent.size());
  uint32_t bits = 0;
  cache_entry_t* cache = nullptr;
  file_info_entry_t* listing = nullptr;
  std::string container;
  std::wstring member;
  if (expand(&around, &cache, &listing, &container, &member, true) && listing) {
    listing_ref_t own(listing);
    const std::wstring name = get_child_path(path->path.c_str());
    int idx = get_file_idx(listing, (member.empty() ? name : member + L"\\" + name).c_str());
    if (idx >= 0) bits = method_bits(*listing->members[idx]);
  }
  return member_base_attributes | SFGAO_FOLDER | bits;
}

void* filesys_t::get_file_data_susie(path_t* path, int* size) {
  *size = 0;
  resolved_t r;
  if (!resolve(*this, path, r)) return nullptr;
  if (!r.listing) {
    // An extracted nested archive: its bytes are the cached file's.
    if (!r.cache || !r.member.empty()) return nullptr;
    return read_whole_file(r.cache->file.c_str(), size);
  }
  int idx = get_file_idx(r.listing.p, r.member.c_str());
  if (idx < 0) return nullptr;
  return host_pool()->get_file(calling_window(), r.container.c_str(),
                               static_cast<int>(r.listing->members[idx]->position), size,
                               r.listing->plugin_info.c_str(), (path->attributes & ATTR_SEVEN_ZIP) != 0);
}

bool filesys_t::get_member_info(path_t* path, file_info_t* out) {
  resolved_t r;
  if (!resolve(*this, path, r)) return false;
  if (r.listing) {
    int idx = get_file_idx(r.listing.p, r.member.c_str());
    if (idx >= 0) out->size = r.listing->members[idx]->filesize;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(get_real_path(path).c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      ::FindClose(find);
      auto to_u64 = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
      out->created = to_u64(data.ftCreationTime);
      out->accessed = to_u64(data.ftLastAccessTime);
      out->written = to_u64(data.ftLastWriteTime);
    }
  }
  get_file_type(path, &out->type_name);
  return true;
}

}  // namespace g_t
