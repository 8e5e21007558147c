// Data files of the thumbnail cache: the block map in front and the 1 KiB blocks behind it. Called
// with the program-wide section held.
#include <cstring>

#include "filesys/thumbs/thumb_cache_t.h"

namespace g_t {

namespace {

// Eight blocks share a byte, lowest bit first: block 10 is bit 2 of byte 1. The caller keeps `b`
// within the map.
bool block_used(const uint8_t* map, int32_t b) { return (map[b >> 3] >> (b & 7)) & 1; }

// Rounds up to whole blocks: 1024 bytes take 1 block, 1025 take 2, and 0 takes none.
int32_t blocks_of(int32_t size) { return static_cast<int32_t>((static_cast<int64_t>(size) + 1023) / 1024); }

}  // namespace

std::unique_ptr<thumb_cache_t::file_t> thumb_cache_t::file_t::create(int32_t number, const std::wstring& name,
                                                                     DWORD disposition) {
  auto file = std::make_unique<file_t>();
  file->number = number;
  file->name = name;
  // Sharing for reading only means that a file still open here cannot be opened for writing a
  // second time, so its handle has to be closed before the file is created anew.
  file->handle.reset(::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file->handle.valid()) return nullptr;
  if (disposition == OPEN_EXISTING) {
    // A short map reads as free blocks past its end.
    DWORD got = 0;
    ::ReadFile(file->handle.get(), file->block_map, map_size, &got, nullptr);
  }
  return file;
}

int32_t thumb_cache_t::file_t::alloc_blocks(int32_t size) {
  // Exactly `max_thumb_size` still passes; one byte more is refused.
  if (size < 0 || static_cast<int64_t>(size) + 1023 >= static_cast<int64_t>(max_thumb_size) + 1024) return -1;
  const int32_t n = blocks_of(size);
  if (n == 0) return -1;
  // First fit: a used block sets the run back to 0, and the scan stops once `n` free blocks lie
  // side by side, so `first` is the start of that run.
  int32_t run = 0, first = 0;
  for (int32_t b = 0; b < block_count && run < n; ++b) {
    if (block_used(block_map, b)) {
      run = 0;
    } else {
      if (run == 0) first = b;
      ++run;
    }
  }
  if (run < n) return -1;
  for (int32_t b = first; b < first + n; ++b) block_map[b >> 3] |= static_cast<uint8_t>(1 << (b & 7));
  write_map();
  // The map takes 16384 bytes, the room of 16 blocks, so block 0 lies at offset 16384 and block 1
  // at 17408.
  return (first + 16) * block_size;
}

void thumb_cache_t::file_t::free_blocks(int32_t offset, int32_t size) {
  const int64_t first = (static_cast<int64_t>(offset) - map_size) / block_size;
  const int64_t n = blocks_of(size);
  // The range is tested for each block, so a wrong offset or size cannot clear bits outside the
  // map.
  for (int64_t b = first; b < first + n; ++b)
    if (b >= 0 && b < block_count) block_map[b >> 3] &= static_cast<uint8_t>(~(1 << (b & 7)));
  dirty = true;
}

bool thumb_cache_t::file_t::blocks_marked(int32_t offset, int32_t size) const {
  const int64_t first = (static_cast<int64_t>(offset) - map_size) / block_size;
  const int64_t n = blocks_of(size);
  // This test must come before the loop, which reads the map without checking bounds.
  if (first < 0 || first + n > block_count) return false;
  for (int64_t b = first; b < first + n; ++b)
    if (!block_used(block_map, static_cast<int32_t>(b))) return false;
  return true;
}

bool thumb_cache_t::file_t::is_empty() const {
  for (uint8_t byte : block_map)
    if (byte) return false;
  return true;
}

void thumb_cache_t::file_t::write_map() {
  LARGE_INTEGER at = {};
  DWORD put = 0;
  if (::SetFilePointerEx(handle.get(), at, nullptr, FILE_BEGIN))
    ::WriteFile(handle.get(), block_map, map_size, &put, nullptr);
  dirty = false;
}

}  // namespace g_t
