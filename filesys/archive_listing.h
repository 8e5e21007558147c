// One archive's member listing as the plug-in host gave it, shared by reference count; immutable once
// built, so any thread holding a reference reads it without a lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "filesys/filesys_t.h"

namespace g_t {

// One member of an archive.
struct archive_member_t {
  char method[8] = {};  // the plug-in's method field ("7zip_s", "MuPDF", ...), not terminated when full
  uint32_t position = 0;
  uint32_t compsize = 0;
  uint32_t filesize = 0;
  uint32_t timestamp = 0;
  std::wstring path;       // the folder part inside the archive, "\\" separated
  std::wstring filename;
  std::wstring full_path;  // path + filename
  std::string name_ansi;   // the file name as the host gave it, handed back to extract the member
  uint32_t crc = 0;
};

struct filesys_t::file_info_entry_t {
  // A listing with one reference for its maker.
  file_info_entry_t() = default;
  file_info_entry_t(const file_info_entry_t&) = delete;
  file_info_entry_t& operator=(const file_info_entry_t&) = delete;

  void add_ref() { ref_count.fetch_add(1); }
  // Drops one reference; the last one frees the listing and its members.
  void release();

  std::atomic<int32_t> ref_count{1};
  std::string archive;      // the archive's ANSI path as the host was asked
  std::string plugin_info;  // the description of the plug-in that listed it
  uint64_t last_write = 0;  // the archive's FILETIME when listed; 0 when it was not found
  std::vector<archive_member_t*> members;

 private:
  ~file_info_entry_t();
};

}  // namespace g_t
