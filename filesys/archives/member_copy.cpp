// Real files that stand for archive members, extracted into the second file cache. UI thread.
#include "filesys/archives/member_copy.h"

#include "core/base/cs.h"
#include "filesys/archives/archive_listing.h"

namespace g_t {

namespace {

// The newest extracted copy of a member in the second file cache; empty when there is none.
std::wstring newest_copy(filesys_t* fs, const wchar_t* key) {
  lock_t l(fs->cs);
  for (auto at = fs->file_cache2.rbegin(); at != fs->file_cache2.rend(); ++at)
    if (_wcsicmp((*at)->key.c_str(), key) == 0) return (*at)->file;
  return {};
}

}  // namespace

// A real file holding the member: a copy extracted earlier, or one extracted now; empty when the
// member cannot be extracted.
std::wstring extracted_member_copy(filesys_t* fs, path_t* path) {
  std::wstring file = newest_copy(fs, path->path.c_str());
  if (!file.empty()) return file;
  filesys_t::cache_entry_t* cache = nullptr;
  filesys_t::file_info_entry_t* got = nullptr;
  std::string container;
  std::wstring member;
  if (!fs->expand(path, &cache, &got, &container, &member, false)) return {};
  listing_ref_t listing(got);
  int idx = listing ? filesys_t::get_file_idx(listing.p, member.c_str()) : -1;
  if (idx < 0) return {};
  // The host names the file after the member, so that the program sees the member's name and type.
  const archive_member_t& record = *listing->members[idx];
  if (!fs->add_cache2(path->path.c_str(), container.c_str(), static_cast<int32_t>(record.position),
                      record.name_ansi.c_str(), (path->attributes & ATTR_SEVEN_ZIP) != 0, false))
    return {};
  return newest_copy(fs, path->path.c_str());
}

}  // namespace g_t
