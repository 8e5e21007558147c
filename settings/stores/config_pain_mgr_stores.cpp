// The four stores the managers clean up: how each lists its entries, what the check tests, how an entry
// is removed and whom a delete tells. UI thread, but for text_to_test (the check's worker).
#include <windows.h>

#include <algorithm>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/paths/path_t.h"
#include "filesys/thumbs/thumb_cache_t.h"
#include "navigation/tree_view.h"
#include "settings/stores/config_pain_mgr.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

namespace {

// Takes the first element of `list` for which `match` holds out of it; null when none does.
template <class T, class F>
T* take_out(std::vector<T*>& list, F match) {
  auto found = std::find_if(list.begin(), list.end(), match);
  if (found == list.end()) return nullptr;
  T* taken = *found;
  list.erase(found);
  return taken;
}

std::unique_ptr<config_pain_mgr_t::entry_t> make_entry(const void* ref, const std::wstring& text,
                                                        const std::wstring& check_text) {
  auto entry = std::make_unique<config_pain_mgr_t::entry_t>();
  entry->ref = ref;
  entry->text = text;
  entry->check_text = check_text;
  return entry;
}

// A thumbnail key without its "<type1>" prefix, the prefix's letters in any case.
std::wstring key_path(const std::wstring& key) {
  static const wchar_t prefix[] = L"<type1>";
  if (key.size() < 7) return key;
  for (size_t i = 0; i < 7; ++i) {
    wchar_t c = key[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    if (c != prefix[i]) return key;
  }
  return key.substr(7);
}

}  // namespace

// --- Pinned folders. Entries are matched by identity and text: an address alone may have been freed
// by another window and handed to a new pin.

config_pain_tree_pin_mgr_t::config_pain_tree_pin_mgr_t(main_window_base_t* mw, HWND parent)
    : config_pain_mgr_t(mw, parent, L"config_pain_tree_pin_mgr_t", false) {}

CRITICAL_SECTION* config_pain_tree_pin_mgr_t::store_lock() { return tree_view_t::get_pin_lock(); }

void config_pain_tree_pin_mgr_t::load(std::vector<std::unique_ptr<entry_t>>& out) {
  lock_t lock(store_lock());
  for (const tree_view_t::pin_t* pin : tree_view_t::get_pined_paths().entries)
    out.push_back(make_entry(pin, pin->text, pin->text));
}

bool config_pain_tree_pin_mgr_t::text_to_test(const entry_t& entry, std::wstring& out) {
  // Resolved from the copy as the pin itself would be, so that no pin is touched off the lock.
  path_t path;
  if (!filesys_t::inst()->make_path(path, entry.check_text.c_str())) return false;
  out = filesys_t::inst()->get_real_path(&path);
  return true;
}

void config_pain_tree_pin_mgr_t::remove_from_store(const entry_t& entry) {
  delete take_out(tree_view_t::get_pined_paths().entries,
                  [&](const tree_view_t::pin_t* pin) { return pin == entry.ref && pin->text == entry.text; });
}

void config_pain_tree_pin_mgr_t::after_delete() {
  tree_view_t::for_each_tree([](tree_view_t* tree) { tree->update_pin(); });
  tree_view_t::mark_pins_changed();
}

// --- Remembered positions: identity and the remembered path, like the pins.

config_pain_viewer_cm_mgr_t::config_pain_viewer_cm_mgr_t(main_window_base_t* mw, HWND parent)
    : config_pain_mgr_t(mw, parent, L"config_pain_viewer_cm_mgr_t", true) {}

CRITICAL_SECTION* config_pain_viewer_cm_mgr_t::store_lock() { return viewer_view_t::get_store_lock(); }

void config_pain_viewer_cm_mgr_t::load(std::vector<std::unique_ptr<entry_t>>& out) {
  lock_t lock(store_lock());
  for (const viewer_view_t::cursor_memory_entry_t* record : viewer_view_t::get_cursor_memory())
    out.push_back(make_entry(record, record->unique_path, record->unique_path));
}

void config_pain_viewer_cm_mgr_t::remove_from_store(const entry_t& entry) {
  delete take_out(viewer_view_t::get_cursor_memory(), [&](const viewer_view_t::cursor_memory_entry_t* record) {
    return record == entry.ref && record->unique_path == entry.text;
  });
}

void config_pain_viewer_cm_mgr_t::end_delete_locked() { viewer_view_t::set_store_dirty(saver_viewer_cm); }

// --- Bookmarks, by their text.

config_pain_viewer_bm_mgr_t::config_pain_viewer_bm_mgr_t(main_window_base_t* mw, HWND parent)
    : config_pain_mgr_t(mw, parent, L"config_pain_viewer_bm_mgr_t", false) {}

CRITICAL_SECTION* config_pain_viewer_bm_mgr_t::store_lock() { return viewer_view_t::get_store_lock(); }

void config_pain_viewer_bm_mgr_t::load(std::vector<std::unique_ptr<entry_t>>& out) {
  lock_t lock(store_lock());
  for (const viewer_view_t::bookmark_t* bookmark : viewer_view_t::get_bookmarks())
    out.push_back(make_entry(nullptr, bookmark->text, bookmark->text));
}

void config_pain_viewer_bm_mgr_t::remove_from_store(const entry_t& entry) {
  delete take_out(viewer_view_t::get_bookmarks(),
                  [&](const viewer_view_t::bookmark_t* bookmark) { return bookmark->text == entry.text; });
}

void config_pain_viewer_bm_mgr_t::after_delete() {
  viewer_view_t::update_every_bookmark();
  viewer_view_t::set_store_dirty(saver_viewer_bm);
}

// --- Thumbnails, by key.

config_pain_thumb_mgr_t::config_pain_thumb_mgr_t(main_window_base_t* mw, HWND parent)
    : config_pain_mgr_t(mw, parent, L"config_pain_thumb_mgr_t", true) {}

thumb_cache_t* config_pain_thumb_mgr_t::store() { return cache ? cache : thumb_cache_t::inst(); }

CRITICAL_SECTION* config_pain_thumb_mgr_t::store_lock() { return store()->lock; }

void config_pain_thumb_mgr_t::load(std::vector<std::unique_ptr<entry_t>>& out) {
  thumb_cache_t* thumbs = store();
  lock_t lock(thumbs->lock);
  for (const thumb_cache_t::entry_t& record : thumbs->entries)
    if (record.key[0]) out.push_back(make_entry(nullptr, record.key, key_path(record.key)));
}

void config_pain_thumb_mgr_t::remove_from_store(const entry_t& entry) {
  store()->remove_thumb_no_write(entry.text.c_str());
}

void config_pain_thumb_mgr_t::end_delete_locked() { store()->remove_thumb_write(); }

}  // namespace g_t
