// Adding, reading and removing thumbnails of the cache, and finding room for new ones. Any thread;
// each operation holds the program-wide section for its whole duration.
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/base/cs.h"
#include "filesys/thumbs/thumb_cache_t.h"

namespace g_t {

namespace {

bool write_at(HANDLE file, int64_t at, const void* data, DWORD count) {
  LARGE_INTEGER to;
  to.QuadPart = at;
  DWORD put = 0;
  // A write that stops short counts as a failure, just like a failed seek.
  return ::SetFilePointerEx(file, to, nullptr, FILE_BEGIN) && ::WriteFile(file, data, count, &put, nullptr) &&
         put == count;
}

}  // namespace

// The pointer leads into the `entries` vector, so it is good only until a record is added or
// erased.
thumb_cache_t::entry_t* thumb_cache_t::find_entry(const wchar_t* key) {
  auto at = key_map.find(key);
  if (at == key_map.end() || at->second < 0 || static_cast<size_t>(at->second) >= entries.size()) return nullptr;
  return &entries[at->second];
}

thumb_cache_t::file_t* thumb_cache_t::find_file(int32_t number) {
  for (auto& file : files)
    if (file->number == number) return file.get();
  return nullptr;
}

void thumb_cache_t::push_back_entry(const entry_t& entry) {
  entries.push_back(entry);
  entries.back().position = static_cast<int32_t>(entries.size() - 1);
  // `key_map` and `position` must both name the record's index in `entries`; `erase_entry` keeps
  // them in step after a removal.
  key_map[entries.back().key] = entries.back().position;
}

// Open files are tried in order, and the blocks are already marked on disk when this returns. A
// new file is created only when no open one has a long enough run.
thumb_cache_t::file_t* thumb_cache_t::find_free_file(int32_t size, int32_t* offset) {
  for (auto& file : files) {
    int32_t at = file->alloc_blocks(size);
    if (at >= 0) {
      *offset = at;
      return file.get();
    }
  }
  // The lowest number no record uses, below the highest one in use; else the next after it.
  int32_t number = 0;
  if (!entries.empty()) {
    std::set<int32_t> used;
    for (const entry_t& e : entries) used.insert(e.file_number);
    const int32_t highest = *used.rbegin();
    // With files 0, 1 and 3 in use the new number is 2; with 0 and 1 in use it is 2 as well, as
    // the next after the highest.
    number = highest + 1;
    for (int32_t n = 0; n < highest; ++n)
      if (!used.count(n)) {
        number = n;
        break;
      }
  }
  wchar_t name[16];
  swprintf(name, 16, L"%d.dat", number);
  std::unique_ptr<file_t> file = file_t::create(number, thumb_dir_path + name, CREATE_ALWAYS);
  if (!file) return nullptr;
  int32_t at = file->alloc_blocks(size);
  if (at < 0) return nullptr;
  *offset = at;
  // The vector holds owning pointers, so a `file_t*` handed out stays valid when the vector grows
  // and ends only when that file is erased.
  files.push_back(std::move(file));
  return files.back().get();
}

void thumb_cache_t::add_thumb(const wchar_t* key, const void* data, int32_t size, int32_t type, int64_t time) {
  lock_t l(lock);
  if (off || size <= 0 || size > max_thumb_size || std::wcslen(key) >= key_units) return;
  if (entry_t* old = find_entry(key)) {
    if (old->time == time) return;
    // The lock is a critical section, which the same thread may enter again, so this nested call
    // does not block. `old` is dangling afterwards.
    remove_thumb(key);
  }
  int32_t offset = 0;
  file_t* file = find_free_file(size, &offset);
  if (!file) {
    // When no room can be had, the whole cache is given up for one more try with an empty one.
    reset();
    if (off || !(file = find_free_file(size, &offset))) {
      // No data file can be made even in an empty cache (a full disk): thumbnails are still made, just
      // not kept, until the program ends.
      turn_off();
      return;
    }
  }
  entry_t e;
  // The record goes to disk as raw bytes, so the rest of the key and the padding are zeroed
  // instead of carrying stack contents.
  std::memset(&e, 0, sizeof e);
  std::wcscpy(e.key, key);
  e.offset = offset;
  e.size = size;
  e.file_number = file->number;
  e.type = type;
  e.time = time;
  push_back_entry(e);
  const entry_t& added = entries.back();
  // The new record is the last, so it goes behind the others: position 2 is written at 14 + 2 *
  // 1056 = 2126.
  write_at(index.get(), tag_offset + static_cast<int64_t>(added.position) * sizeof(entry_t), &added, sizeof added);
  write_at(file->handle.get(), offset, data, static_cast<DWORD>(size));
}

void* thumb_cache_t::get_thumb(const wchar_t* key, int32_t* size, int32_t* type, int64_t time) {
  lock_t l(lock);
  entry_t* e = find_entry(key);
  // Any other time is a miss, whether older or newer. The old record stays until `add_thumb`
  // replaces it.
  if (!e || e->time != time) return nullptr;
  file_t* file = find_file(e->file_number);
  if (!file) return nullptr;
  void* bytes = std::malloc(static_cast<size_t>(e->size));
  if (!bytes) return nullptr;
  LARGE_INTEGER to;
  to.QuadPart = e->offset;
  DWORD got = 0;
  // A failed or short read also counts as a miss, and `size` and `type` are set only after a full
  // read.
  if (!::SetFilePointerEx(file->handle.get(), to, nullptr, FILE_BEGIN) ||
      !::ReadFile(file->handle.get(), bytes, static_cast<DWORD>(e->size), &got, nullptr) ||
      got != static_cast<DWORD>(e->size)) {
    std::free(bytes);
    return nullptr;
  }
  *size = e->size;
  *type = e->type;
  return bytes;
}

thumb_cache_t::file_t* thumb_cache_t::erase_entry(const wchar_t* key, bool write_map) {
  entry_t* e = find_entry(key);
  if (!e) return nullptr;
  const int32_t position = static_cast<int32_t>(e - entries.data());
  file_t* file = find_file(e->file_number);
  if (file) {
    file->free_blocks(e->offset, e->size);
    if (write_map) file->write_map();
  }
  // The key is copied because erasing moves later records over the place `e` points at.
  const std::wstring erased = e->key;
  entries.erase(entries.begin() + position);
  for (size_t i = position; i < entries.size(); ++i) entries[i].position = static_cast<int32_t>(i);
  // After record 1 of 0 to 3 is erased, records 2 and 3 become 1 and 2 here as well. The erased
  // key still maps to 1 and is removed next.
  for (auto& kept : key_map)
    if (kept.second > position) --kept.second;
  key_map.erase(erased);
  return file;
}

void thumb_cache_t::delete_file(size_t at) {
  std::wstring name = files[at]->name;
  // The handle was opened without delete sharing, so the file cannot be deleted before it is
  // closed.
  files[at]->handle.reset();
  ::Sleep(10);  // let the system let go of the closed file before it is deleted
  ::DeleteFileW(name.c_str());
  files.erase(files.begin() + static_cast<std::ptrdiff_t>(at));
}

void thumb_cache_t::remove_thumb(const wchar_t* key) {
  lock_t l(lock);
  if (!find_entry(key)) return;
  file_t* file = erase_entry(key, true);
  // The index is written before an emptied data file is deleted, so no record on disk names a file
  // that is gone.
  write_index();
  if (file && file->is_empty())
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].get() == file) {
        delete_file(i);
        break;
      }
}

void thumb_cache_t::remove_thumb_no_write(const wchar_t* key) {
  lock_t l(lock);
  erase_entry(key, false);
}

void thumb_cache_t::remove_thumb_write() {
  lock_t l(lock);
  for (size_t i = 0; i < files.size();) {
    if (files[i]->is_empty()) {
      // Erasing moves the next file into slot `i`, so the index is not advanced.
      delete_file(i);
      continue;
    }
    if (files[i]->dirty) files[i]->write_map();
    ++i;
  }
  // One write of the index covers the whole batch, which is why the single removals leave the disk
  // alone.
  write_index();
}

}  // namespace g_t
