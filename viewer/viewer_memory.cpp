// The viewer's position memory: one entry per folder, most recent first, shared by every view of the
// process, read from "viewer_cm.bin" on first use and written back through the saver link. Any
// thread: the store lock guards the entries; where the view lock is needed too it is taken first.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "filesys/filesys_t.h"
#include "viewer/viewer_view.h"

namespace g_t {

namespace {

std::atomic<saver_t*> store_link{nullptr};

std::vector<uint8_t> read_state_file(const std::wstring& name) {
  std::vector<uint8_t> data;
  handle_t file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE || !file.get()) return data;
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x10000000) return data;
  data.resize(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!data.empty() && !::ReadFile(file.get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr)) got = 0;
  data.resize(got);
  return data;
}

}  // namespace

std::vector<uint8_t> read_viewer_state_file(const wchar_t* file_name) {
  return read_state_file(get_user_dir() + file_name);
}

CRITICAL_SECTION* viewer_view_t::get_store_lock() {
  struct section_t {
    section_t() { ::InitializeCriticalSection(&cs); }
    ~section_t() { ::DeleteCriticalSection(&cs); }
    CRITICAL_SECTION cs;
  };
  static section_t store_lock;
  return &store_lock.cs;
}

viewer_view_t::cursor_memory_entry_t* viewer_view_t::cursor_memory_entry_t::deserialize(const uint8_t* data,
                                                                                      size_t size, size_t* pos) {
  auto* entry = new cursor_memory_entry_t();
  if (*pos >= size) return entry;
  byte_reader_t in(data + *pos, size - *pos);
  // A field that does not fit leaves its text empty or its flag 0.
  in.read_text(entry->folder_key);
  in.read_text(entry->unique_path);
  in.read_text(entry->file_name);
  uint32_t flag = 0;
  in.read_value(flag);
  entry->search = flag != 0;
  *pos = size - in.remaining();
  return entry;
}

void viewer_view_t::cursor_memory_entry_t::serialize(std::vector<uint8_t>& out) const {
  append_cursor_memory_entry(out, folder_key, unique_path, file_name, search);
}

void viewer_view_t::read_cursor_memory(const uint8_t* data, size_t size, std::vector<cursor_memory_entry_t*>* out) {
  if (size < 8) return;
  byte_reader_t head(data, size);
  uint32_t version = 0, count = 0;
  head.read_value(version);
  head.read_value(count);
  // Only the current layout is read: an older or unknown one would be read as garbage.
  if (version != cursor_memory_blob_version) return;
  size_t pos = 8;
  // No entry starts past the end of the data, whatever the count claims.
  for (uint32_t i = 0; i < count && pos < size; ++i) out->push_back(cursor_memory_entry_t::deserialize(data, size, &pos));
}

std::vector<viewer_view_t::cursor_memory_entry_t*>& viewer_view_t::get_cursor_memory() {
  struct store_t {
    store_t() {
      std::vector<uint8_t> data = read_viewer_state_file(L"viewer_cm.bin");
      read_cursor_memory(data.data(), data.size(), &entries);
    }
    ~store_t() {
      for (cursor_memory_entry_t* e : entries) delete e;
    }
    std::vector<cursor_memory_entry_t*> entries;
  };
  static store_t store;
  return store.entries;
}

void viewer_view_t::serialize_cursor_memory(std::vector<uint8_t>& out) {
  lock_t l(get_store_lock());
  std::vector<cursor_memory_entry_t*>& entries = get_cursor_memory();
  append_u32(out, cursor_memory_blob_version);
  append_u32(out, static_cast<uint32_t>(entries.size()));
  for (const cursor_memory_entry_t* e : entries) e->serialize(out);
}

void viewer_view_t::set_store_dirty(saver_kind_t kind) {
  if (saver_t* link = store_link.load()) link->set_dirty(kind);
}

void viewer_view_t::install_saver_sources(saver_t& link) {
  get_cursor_memory();  // read outside the lock the source runs under
  store_link = &link;
  get_bookmarks();
  link.set_source(saver_viewer_cm, [](std::vector<uint8_t>& out) { serialize_cursor_memory(out); }, get_store_lock());
  link.set_source(saver_viewer_bm, [](std::vector<uint8_t>& out) { serialize_bookmarks(out); }, get_store_lock());
}

std::wstring viewer_page_name(const path_t& path) { return filesys_t::get_filename(path.path.c_str()); }

void viewer_view_t::set_to_cursor_memory() {
  path_t folder_copy;
  {
    lock_t view_lock(lock);
    if (page < 0 || page >= static_cast<int>(items.size())) return;
    folder_copy = folder;
  }
  // A link's target is read through pool threads that may take the view lock (the program-wide
  // section), so the unique path is worked out without it.
  const std::wstring unique = filesys_t::inst()->get_unique_path(&folder_copy);
  lock_t view_lock(lock);
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return;
  const std::wstring key = memory_key(folder);
  // Both locks, view first; the two-page decision reads only the page list.
  const int r = is_two_pages(0);
  bool at_end = false;
  if (r == 0) at_end = page >= n - 1;
  else if (r == -1) at_end = page + pending_turns >= n - 1;
  else at_end = page + pending_turns + 1 >= n - 1;
  const int remembered = at_end ? 0 : page;
  {
    lock_t store_lock(get_store_lock());
    std::vector<cursor_memory_entry_t*>& entries = get_cursor_memory();
    auto found = std::find_if(entries.begin(), entries.end(), [&key](cursor_memory_entry_t* e) {
      return ::lstrcmpiW(e->folder_key.c_str(), key.c_str()) == 0;
    });
    cursor_memory_entry_t* entry = nullptr;
    if (found != entries.end()) {
      entry = *found;
      std::rotate(entries.begin(), found, found + 1);
    } else {
      entry = new cursor_memory_entry_t();
      entry->folder_key = key;
      entry->unique_path = unique;
      entry->search = folder.kind != 0;
      entries.insert(entries.begin(), entry);
    }
    entry->file_name = viewer_page_name(items[remembered]->path);
    entry->index = items[remembered]->list_index;
  }
  set_store_dirty(saver_viewer_cm);
}

}  // namespace g_t
