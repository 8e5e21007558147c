// The viewer's position memory: one entry per folder, most recent first, shared by every view of the
// process, read from "viewer_cm.bin" on first use and written back through the saver link. Any
// thread: the store lock guards the entries; where the view lock is needed too it is taken first.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/bytes.h"
#include "core/base/cs.h"
#include "core/base/own_section.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "core/base/state_file.h"
#include "filesys/filesys_t.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

namespace {

std::atomic<saver_t*> store_link{nullptr};

}  // namespace

CRITICAL_SECTION* viewer_view_t::get_store_lock() {
  static section_t store_lock;
  return store_lock.get();
}

viewer_view_t::cursor_memory_entry_t* viewer_view_t::cursor_memory_entry_t::deserialize(const uint8_t* data,
                                                                                      size_t size, size_t* pos,
                                                                                      bool* cut) {
  auto* entry = new cursor_memory_entry_t();
  if (*pos >= size) {
    if (cut) *cut = true;
    return entry;
  }
  byte_reader_t in(data + *pos, size - *pos);
  // A field that does not fit leaves its text empty or its flag 0.
  in.read_text(entry->folder_key);
  in.read_text(entry->unique_path);
  in.read_text(entry->file_name);
  uint32_t flag = 0;
  in.read_value(flag);
  entry->search = flag != 0;
  *pos = size - in.remaining();
  if (cut && in.cut()) *cut = true;
  return entry;
}

void viewer_view_t::cursor_memory_entry_t::serialize(std::vector<uint8_t>& out) const {
  append_cursor_memory_entry(out, folder_key, unique_path, file_name, search);
}

void viewer_view_t::read_cursor_memory(const uint8_t* data, size_t size, std::vector<cursor_memory_entry_t*>* out,
                                       bool* whole) {
  if (whole) *whole = false;
  if (size < 8) return;
  byte_reader_t head(data, size);
  uint32_t version = 0, count = 0;
  head.read_value(version);
  head.read_value(count);
  // Only the current layout is read: an older or unknown one would be read as garbage.
  if (version != cursor_memory_blob_version) return;
  size_t pos = 8;
  bool cut = false;
  uint32_t i = 0;
  // No entry starts past the end of the data, whatever the count claims.
  for (; i < count && pos < size; ++i) out->push_back(cursor_memory_entry_t::deserialize(data, size, &pos, &cut));
  if (whole) *whole = i == count && !cut && pos == size;
}

bool viewer_view_t::load_cursor_memory(const std::wstring& file, std::vector<cursor_memory_entry_t*>* out) {
  state_file_t f(file, max_state_file_size, FILE_SHARE_READ);
  bool whole = false;
  if (f.got() == state_file_t::got_t::read) read_cursor_memory(f.bytes().data(), f.bytes().size(), out, &whole);
  return f.settle(whole);
}

std::vector<viewer_view_t::cursor_memory_entry_t*>& viewer_view_t::get_cursor_memory() {
  struct store_t {
    store_t() { cm_savable = load_cursor_memory(get_user_dir() + L"viewer_cm.bin", &entries); }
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
  // Both are read outside the lock their sources run under.
  get_cursor_memory();
  get_bookmarks();
  if (!cm_savable) link.keep_off(saver_viewer_cm);
  if (!bm_savable) link.keep_off(saver_viewer_bm);
  store_link = &link;
  link.set_source(saver_viewer_cm, [](std::vector<uint8_t>& out) { serialize_cursor_memory(out); }, get_store_lock());
  link.set_source(saver_viewer_bm, [](std::vector<uint8_t>& out) { serialize_bookmarks(out); }, get_store_lock());
}

std::wstring viewer_page_name(const path_t& path) { return filesys_t::get_filename(path.path.c_str()); }

viewer_view_t::cursor_position_t viewer_view_t::cursor_position() {
  cursor_position_t position;
  lock_t view_lock(lock);
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return position;
  // The spread as it stands: dividing here would change the page list of a view that is being left.
  const int r = spread_at(page, false);
  bool at_end = false;
  if (r == 0) at_end = page >= n - 1;
  else if (r == -1) at_end = page + pending_turns >= n - 1;
  else at_end = page + pending_turns + 1 >= n - 1;
  const int remembered = at_end ? 0 : page;
  position.valid = true;
  position.folder = folder;
  position.file_name = viewer_page_name(items[remembered]->path);
  position.index = items[remembered]->list_index;
  return position;
}

void viewer_view_t::set_to_cursor_memory(const cursor_position_t& position) {
  if (!position.valid) return;
  // A link's target is read through pool threads that may take the program-wide section: no view
  // lock is held here.
  path_t folder_copy = position.folder;
  const std::wstring unique = filesys_t::inst()->get_unique_path(&folder_copy);
  const std::wstring key = memory_key(position.folder);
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
      entry->search = position.folder.kind != 0;
      entries.insert(entries.begin(), entry);
    }
    entry->file_name = position.file_name;
    entry->index = position.index;
  }
  set_store_dirty(saver_viewer_cm);
}

void viewer_view_t::set_to_cursor_memory() { set_to_cursor_memory(cursor_position()); }

}  // namespace g_t
