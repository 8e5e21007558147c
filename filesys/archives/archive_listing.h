// One archive's member listing as the plug-in host gave it, shared by reference count; immutable once
// built, so any thread holding a reference reads it without a lock.
#pragma once
#include <windows.h>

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

// The window of the calling thread's main window, which owns what a host shows (null for none).
HWND calling_window();

// The plug-in's method field names a 7-Zip member (`ATTR_SEVEN_ZIP`) or a MuPDF page (`ATTR_MUPDF`).
uint32_t method_bits(const archive_member_t& member);

// A member's path inside its archive without a leading backslash.
inline const wchar_t* member_name(const archive_member_t& member) {
  const wchar_t* name = member.full_path.c_str();
  return *name == L'\\' ? name + 1 : name;
}

// A whole file below 2 GiB in a buffer the caller frees with free(); null when it cannot be read.
void* read_whole_file(const wchar_t* file, int* size);

// A listing reference released at the end of a scope.
struct listing_ref_t {
  filesys_t::file_info_entry_t* p = nullptr;
  listing_ref_t() = default;
  explicit listing_ref_t(filesys_t::file_info_entry_t* listing) : p(listing) {}
  ~listing_ref_t() {
    if (p) p->release();
  }
  listing_ref_t(const listing_ref_t&) = delete;
  listing_ref_t& operator=(const listing_ref_t&) = delete;
  filesys_t::file_info_entry_t* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace g_t
