// Opening, starting anew and closing the thumbnail cache: the tag check, the reading of the index with
// the records whose data cannot be trusted dropped, and `reset`. Any thread, under the program-wide
// section.
#include "filesys/thumbs/thumb_cache_t.h"

#include <cstddef>
#include <cstring>
#include <set>

#include "core/base/app_name.h"
#include "core/base/cs.h"

namespace g_t {

// Records are read and written as raw memory, so a change of layout would make existing index
// files unreadable. The key takes 512 * 2 = 1024 bytes, four 32-bit fields lead to 1040, the time
// to 1048 and the last two fields to 1056.
static_assert(sizeof(thumb_cache_t::entry_t) == 1056, "an index record is 1056 bytes in every build");
static_assert(offsetof(thumb_cache_t::entry_t, offset) == 1024 && offsetof(thumb_cache_t::entry_t, time) == 1040 &&
                  offsetof(thumb_cache_t::entry_t, position) == 1048,
              "the record's fields lie where the index file has them");

namespace {

const wchar_t tag[] = L"ver0002";
// Seven units of two bytes, without the NUL. It has to equal `tag_offset`, where the records
// begin.
constexpr DWORD tag_size = 14;

bool read_all(HANDLE file, void* buffer, DWORD count) {
  DWORD got = 0;
  // At the end of a file ReadFile succeeds with fewer bytes, so the count is compared too; this is
  // what ends the loop over the records.
  return ::ReadFile(file, buffer, count, &got, nullptr) && got == count;
}

bool seek(HANDLE file, int64_t at) {
  LARGE_INTEGER to;
  to.QuadPart = at;
  return ::SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
}

// Whether a record read from the index can describe a thumbnail: a size one data file holds and an
// offset on a block boundary with all its blocks inside the file.
bool record_is_sound(const thumb_cache_t::entry_t& e) {
  if (e.file_number < 0 || e.size <= 0 || e.size > thumb_cache_t::max_thumb_size) return false;
  // An offset of 17408 lies 1024 bytes behind the map and so names block 1; with a size of 1500
  // the record covers blocks 1 and 2.
  const int64_t from_map = static_cast<int64_t>(e.offset) - thumb_cache_t::map_size;
  if (from_map < 0 || from_map % thumb_cache_t::block_size) return false;
  const int64_t blocks = (static_cast<int64_t>(e.size) + thumb_cache_t::block_size - 1) / thumb_cache_t::block_size;
  return from_map / thumb_cache_t::block_size + blocks <= thumb_cache_t::block_count;
}

}  // namespace

thumb_cache_t* thumb_cache_t::inst() {
  static thumb_cache_t cache(get_user_dir() + L"thumbs\\");
  return &cache;
}

thumb_cache_t::thumb_cache_t(std::wstring dir) : lock(own_lock.get()), thumb_dir_path(std::move(dir)) {
  lock_t l(lock);
  open();
}

thumb_cache_t::~thumb_cache_t() {
  lock_t l(lock);
  // Blocks freed with `remove_thumb_no_write` reach the disk through `remove_thumb_write`, so a
  // batch has to be finished before the cache goes away.
  files.clear();
  entries.clear();
  key_map.clear();
  index.reset();
}

void thumb_cache_t::open() {
  ::CreateDirectoryW(thumb_dir_path.c_str(), nullptr);
  index.reset(::CreateFileW((thumb_dir_path + L"index").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (index.valid()) {
    wchar_t head[7];
    // Closing the index on a wrong or short tag leads into `start_index` below, which deletes the
    // old files and must not find the index still open.
    if (!read_all(index.get(), head, tag_size) || std::memcmp(head, tag, tag_size) != 0) index.reset();
  }
  if (!index.valid() && !start_index(true)) return;
  read_records();
  // Writing the list back drops the rejected records from the disk and makes each record's place
  // in the file match its place in `entries`, which `add_thumb` relies on.
  write_index();
}

bool thumb_cache_t::start_index(bool delete_files) {
  if (delete_files) {
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((thumb_dir_path + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileW((thumb_dir_path + found.cFileName).c_str());
      } while (::FindNextFileW(find, &found));
      ::FindClose(find);
    }
  }
  index.reset(::CreateFileW((thumb_dir_path + L"index").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD put = 0;
  if (!index.valid() || !::WriteFile(index.get(), tag, tag_size, &put, nullptr) || put != tag_size) {
    // Thumbnails are still made, just not kept.
    turn_off();
    return false;
  }
  return true;
}

void thumb_cache_t::read_records() {
  seek(index.get(), tag_offset);
  std::set<int32_t> failed;
  // Blocks already given to a kept record, per data file: a second claim would let two thumbnails
  // overwrite each other.
  std::map<int32_t, std::vector<bool>> claimed;
  entry_t e;
  while (read_all(index.get(), &e, sizeof e) && e.file_number != -1) {
    // The terminator is forced before the key is used as a string, since the bytes come straight
    // from the file.
    e.key[key_units - 1] = 0;
    // When a key occurs twice, the first acceptable record wins.
    if (!record_is_sound(e) || key_map.count(e.key)) continue;
    file_t* file = find_file(e.file_number);
    if (!file) {
      // A data file that could not be opened is remembered, so its other records are skipped
      // without another try.
      if (failed.count(e.file_number)) continue;
      wchar_t name[16];
      swprintf(name, 16, L"%d.dat", e.file_number);
      std::unique_ptr<file_t> opened = file_t::create(e.file_number, thumb_dir_path + name, OPEN_EXISTING);
      if (!opened) {
        failed.insert(e.file_number);
        continue;
      }
      file = opened.get();
      files.push_back(std::move(opened));
    }
    // A record whose blocks are free in the map is dropped, because a later thumbnail could be
    // given the same blocks.
    if (!file->blocks_marked(e.offset, e.size)) continue;
    std::vector<bool>& taken = claimed[e.file_number];
    if (taken.empty()) taken.resize(block_count);
    const int32_t first = (e.offset - map_size) / block_size, n = (e.size + block_size - 1) / block_size;
    bool overlaps = false;
    for (int32_t b = first; b < first + n && !overlaps; ++b) overlaps = taken[b];
    if (overlaps) continue;
    for (int32_t b = first; b < first + n; ++b) taken[b] = true;
    push_back_entry(e);
  }
}

void thumb_cache_t::write_index() {
  if (!index.valid()) return;
  // Removals shift the records, so positions are set again before the whole list is written in one
  // go. Cutting the file at the current pointer then removes what is left of a longer list.
  for (size_t i = 0; i < entries.size(); ++i) entries[i].position = static_cast<int32_t>(i);
  seek(index.get(), tag_offset);
  DWORD put = 0;
  if (!entries.empty())
    ::WriteFile(index.get(), entries.data(), static_cast<DWORD>(entries.size() * sizeof(entry_t)), &put, nullptr);
  ::SetEndOfFile(index.get());
}

void thumb_cache_t::reset() {
  lock_t l(lock);
  if (off) return;
  // Every handle is closed first: the index and data files are opened without write sharing, so
  // creating them again would fail while the old handles are open.
  index.reset();
  files.clear();
  entries.clear();
  key_map.clear();
  // The data files stay in the folder here. With no records left, numbering starts at 0 again, and
  // CREATE_ALWAYS empties an old file when its number is reused.
  if (start_index(false)) seek(index.get(), tag_offset);
}

void thumb_cache_t::turn_off() {
  // Nothing sets this back, so the cache stays off for its lifetime. With the lists empty, lookups
  // find nothing and `add_thumb` returns at once.
  off = true;
  index.reset();
  files.clear();
  entries.clear();
  key_map.clear();
}

}  // namespace g_t
