// Archive listings and members inside resolved paths. Archive listings come from the plug-in host,
// which this program does not ask yet: a member is kept as its text names it, with no attributes of
// its own, an archive lists nothing, and no member can be read or described. Any thread.
#include <cwchar>

#include "filesys/archive_listing.h"

namespace g_t {

filesys_t::file_info_entry_t::~file_info_entry_t() {
  for (archive_member_t* member : members) delete member;
}

void filesys_t::file_info_entry_t::release() {
  if (ref_count.fetch_sub(1) == 1) delete this;
}

int filesys_t::get_file_idx(const file_info_entry_t* listing, const wchar_t* name) {
  for (size_t i = 0; i < listing->members.size(); ++i) {
    const wchar_t* member = listing->members[i]->full_path.c_str();
    if (*member == L'\\') ++member;
    if (_wcsicmp(member, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool filesys_t::resolve_archive_member(path_t&) { return true; }

uint32_t filesys_t::get_member_attributes(path_t*) { return 0; }

bool filesys_t::get_children_archive(path_t*, std::vector<gc_result_t*>*, int, bool) { return false; }

void* filesys_t::get_file_data_susie(path_t*, int* size) {
  *size = 0;
  return nullptr;
}

bool filesys_t::get_member_info(path_t*, file_info_t*) { return false; }

}  // namespace g_t
