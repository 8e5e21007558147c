// Archive listings: the member records the plug-in host gives, turned into a shared listing sorted in
// natural order, and the three newest listings kept for reuse while their archives stay unchanged.
// Any thread; the slots are read and changed under the file system's lock, the host is asked outside it.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "core/clients/sandbox.h"
#include "filesys/archives/archive_listing.h"

namespace g_t {

namespace {

constexpr int slot_count = 3;

// A text field of a member record, which a plug-in may fill to its last byte without a NUL.
std::wstring record_text(const char* field, size_t size) {
  std::wstring text = ansi_to_wide(std::string(field, strnlen(field, size)).c_str());
  std::replace(text.begin(), text.end(), L'/', L'\\');
  return text;
}

archive_member_t* make_member(const susie_file_info_t& record) {
  auto* member = new archive_member_t;
  std::memcpy(member->method, record.method, sizeof member->method);
  member->position = record.position;
  member->compsize = record.compsize;
  member->filesize = record.filesize;
  member->timestamp = record.timestamp;
  member->path = record_text(record.path, sizeof record.path);
  member->filename = record_text(record.filename, sizeof record.filename);
  member->full_path = member->path + member->filename;
  member->name_ansi.assign(record.filename, strnlen(record.filename, sizeof record.filename));
  member->crc = record.crc;
  return member;
}

// The archive's last-write time; 0 when it is not found.
uint64_t last_write_of(const char* archive) {
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA(archive, &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  ::FindClose(find);
  return (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
}

bool method_is(const archive_member_t& member, const char* name) {
  return _stricmp(std::string(member.method, strnlen(member.method, sizeof member.method)).c_str(), name) == 0;
}

}  // namespace

filesys_t::file_info_entry_t::~file_info_entry_t() {
  for (archive_member_t* member : members) delete member;
}

void filesys_t::file_info_entry_t::release() {
  if (ref_count.fetch_sub(1) == 1) delete this;
}

uint32_t method_bits(const archive_member_t& member) {
  return (method_is(member, "7zip_s") ? ATTR_SEVEN_ZIP : 0) | (method_is(member, "MuPDF") ? ATTR_MUPDF : 0);
}

int filesys_t::get_file_idx(const file_info_entry_t* listing, const wchar_t* name) {
  for (size_t i = 0; i < listing->members.size(); ++i)
    if (_wcsicmp(member_name(*listing->members[i]), name) == 0) return static_cast<int>(i);
  return -1;
}

filesys_t::file_info_entry_t* filesys_t::get_archive_info(const char* archive) {
  const uint64_t last_write = last_write_of(archive);
  const size_t archive_size = std::strlen(archive);
  {
    lock_t l(cs);
    for (file_info_entry_t*& slot : archive_infos) {
      if (!slot || !ansi_same_name(slot->archive.data(), slot->archive.size(), archive, archive_size)) continue;
      if (last_write <= slot->last_write) {
        slot->add_ref();
        return slot;
      }
      // The archive changed: hosts may still hold it open or serve its old members.
      std::exchange(slot, nullptr)->release();
      host_pool()->terminate_processes_all_reset();
    }
  }
  std::string plugin;
  susie_file_info_t* records = host_pool()->get_archive_info(calling_window(), archive, &plugin);
  if (!records) return nullptr;
  auto* listing = new file_info_entry_t;
  listing->archive = archive;
  listing->plugin_info = plugin;
  listing->last_write = last_write;
  for (const susie_file_info_t* record = records; record->method[0]; ++record)
    listing->members.push_back(make_member(*record));
  std::free(records);
  std::stable_sort(listing->members.begin(), listing->members.end(),
                   [](const archive_member_t* a, const archive_member_t* b) {
                     return ::StrCmpLogicalW(a->full_path.c_str(), b->full_path.c_str()) < 0;
                   });
  lock_t l(cs);
  if (archive_infos[slot_count - 1]) archive_infos[slot_count - 1]->release();
  for (int i = slot_count - 1; i > 0; --i) archive_infos[i] = archive_infos[i - 1];
  listing->add_ref();
  archive_infos[0] = listing;
  return listing;
}

void filesys_t::release_archive_infos() {
  lock_t l(cs);
  for (file_info_entry_t*& slot : archive_infos)
    if (slot) std::exchange(slot, nullptr)->release();
}

}  // namespace g_t
