// The process-wide pinned folders: reading "pin.bin", resolving entries, adding, removing and checking
// pins, following renames and playlist changes, and the saver link's kind 1. UI thread, except the
// making of paths (pool threads) and the serialisation (the saver link's thread). Entries are read and
// changed under the pin lock, which is the program-wide section. Paths are made from texts on pool
// threads: a pin on a server that does not answer, or in an archive whose plug-in is slow, must not
// hold back a window; each answer is stored if its entry is still the same, and the trees are told.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/clients/saver_blobs.h"
#include "core/clients/saver_link.h"
#include "core/base/state_file.h"
#include "core/base/app_name.h"
#include "core/threads/thread_pool.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/paths/rename_path.h"
#include "navigation/tree_view.h"

namespace g_t {

using pin_t = tree_view_t::pin_t;

namespace {

// Nothing the saver writes comes near; a larger file is not read at all.
constexpr uint64_t max_pin_file = 16 << 20;

std::atomic<saver_t*> pin_link{nullptr};

// Every tree of every main window marks its pins again.
void update_every_tree() {
  tree_view_t::for_each_tree([](tree_view_t* tree) { tree->update_pin(); });
}

// The node's change counter as the pins keep it. File-system lock held.
int32_t change_of(pl_item_t* node) { return static_cast<int32_t>(node->change_count); }

// The Downloads folder as the shell names it, or empty when it has none.
std::wstring downloads_text() {
  PWSTR known = nullptr;
  std::wstring text;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Downloads, 0, nullptr, &known)) && known) text = known;
  ::CoTaskMemFree(known);
  return text;
}

// Whether `entry` is still in the list. Pin lock held.
bool is_listed(const pin_t* entry) {
  for (const pin_t* listed : tree_view_t::get_pined_paths().entries)
    if (listed == entry) return true;
  return false;
}

// Takes a path made for an entry; false when the entry has changed meanwhile. Pin lock held.
bool take_path(pin_t* entry, path_t& made) {
  if (entry->is_resolved || entry->is_missing) return false;
  entry->path = std::move(made);
  entry->is_resolved = true;
  if (entry->path.is_pl_item && entry->path.pl_item) entry->pl_seen_change = change_of(entry->path.pl_item);
  return true;
}

}  // namespace

bool tree_view_t::same_pin_text(const wchar_t* a, const wchar_t* b) {
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

bool tree_view_t::read_pin_texts(const uint8_t* bytes, size_t size, std::vector<std::wstring>& out, bool* whole) {
  if (whole) *whole = false;
  byte_reader_t in(bytes, size);
  uint32_t version = 0;
  int32_t count = 0;
  if (!in.read_value(version) || version != 1) return false;
  if (!in.read_value(count)) return true;
  int32_t i = 0;
  for (; i < count; ++i) {
    std::wstring text;
    if (!in.read_sized_text(text)) break;  // an entry that does not fit ends the list
    if (!text.empty()) out.push_back(std::move(text));
  }
  if (whole) *whole = count >= 0 && i == count && in.remaining() == 0;
  return true;
}

tree_view_t::pined_paths_t::pined_paths_t(const std::wstring& file) {
  state_file_t f(file, max_pin_file, FILE_SHARE_READ);
  std::vector<std::wstring> texts;
  bool whole = false;
  if (f.got() == state_file_t::got_t::read) read_pin_texts(f.bytes().data(), f.bytes().size(), texts, &whole);
  savable = f.settle(whole);
  // Nothing is resolved here: the first tree asks for the paths, which come when they are made.
  if (f.got() == state_file_t::got_t::missing) {
    // A first start pins the Downloads folder; it is not saved until the pins change.
    std::wstring downloads = downloads_text();
    if (downloads.empty()) return;
    entries.push_back(new pin_t(std::move(downloads)));
    entries.back()->takes_made_text = true;
    return;
  }
  for (std::wstring& text : texts) entries.push_back(new pin_t(std::move(text)));
}

tree_view_t::pined_paths_t::~pined_paths_t() {
  for (pin_t* entry : entries) delete entry;
}

void tree_view_t::pined_paths_t::serialize(byte_vector_t& out) const {
  std::vector<std::wstring> texts;
  texts.reserve(entries.size());
  for (const pin_t* entry : entries) texts.push_back(entry->text);
  append_path_list_blob(out, texts);
}

tree_view_t::pined_paths_t& tree_view_t::get_pined_paths() {
  static pined_paths_t list(get_user_dir() + L"pin.bin");
  return list;
}

CRITICAL_SECTION* tree_view_t::get_pin_lock() { return cs_t::inst(); }

path_t* pin_t::get_path() { return is_resolved ? &path : nullptr; }

void tree_view_t::resolve_pins() {
  std::vector<std::pair<pin_t*, std::wstring>> pending;
  {
    lock_t pins(get_pin_lock());
    for (pin_t* entry : get_pined_paths().entries) {
      if (entry->is_resolved || entry->is_missing || entry->is_resolving) continue;
      entry->is_resolving = true;
      pending.emplace_back(entry, entry->text);
    }
  }
  if (pending.empty()) return;
  thread_pool_t::thread_t* job = thread_pool_t::inst().run([pending] {
    std::vector<path_t> made(pending.size());
    std::vector<bool> usable(pending.size());
    for (size_t i = 0; i < pending.size(); ++i)
      usable[i] = filesys_t::inst()->make_path(made[i], pending[i].second.c_str());
    bool resolved = false;
    {
      lock_t pins(get_pin_lock());
      std::vector<pin_t*>& entries = get_pined_paths().entries;
      for (size_t i = 0; i < pending.size(); ++i) {
        pin_t* entry = pending[i].first;
        if (!is_listed(entry)) continue;
        entry->is_resolving = false;
        if (entry->text != pending[i].second) continue;
        if (!usable[i]) {
          // The default entry exists only for a folder that can be shown; it is kept allocated, as
          // removed entries are, for a settings list that may still refer to it.
          if (entry->takes_made_text)
            entries.erase(std::find(entries.begin(), entries.end(), entry));
          else
            entry->is_missing = true;
          continue;
        }
        if (entry->takes_made_text) entry->text = made[i].path.c_str();
        entry->takes_made_text = false;
        resolved = take_path(entry, made[i]) || resolved;
      }
    }
    if (resolved) post_pins_changed();
  });
  if (job) {
    job->release();
    return;
  }
  lock_t pins(get_pin_lock());
  for (auto& [entry, text] : pending)
    if (is_listed(entry)) entry->is_resolving = false;
}

void tree_view_t::add_pin_async(path_t* path) {
  wid_scope_t all(MAX_WINDOW);
  if (path->is_pl_item && path->pl_item) {
    lock_t fs(cs_t::inst());
    if (path->pl_item->is_window_child()) return;
  }
  {
    lock_t pins(get_pin_lock());
    pined_paths_t& list = get_pined_paths();
    bool known = false;
    for (pin_t* entry : list.entries) known = known || same_pin_text(entry->text.c_str(), path->path.c_str());
    if (!known) list.entries.push_back(new pin_t(path->path.c_str()));
  }
  resolve_pins();
  update_every_tree();
  mark_pins_changed();
}

void tree_view_t::remove_pin_async(const wchar_t* text) {
  wid_scope_t all(MAX_WINDOW);
  {
    lock_t pins(get_pin_lock());
    std::vector<pin_t*>& entries = get_pined_paths().entries;
    std::vector<pin_t*> kept;
    // The entries taken out stay allocated: the settings window's list may still refer to them.
    for (pin_t* entry : entries)
      if (!same_pin_text(entry->text.c_str(), text)) kept.push_back(entry);
    entries.swap(kept);
  }
  update_every_tree();
  mark_pins_changed();
}

void tree_view_t::check_pin() {
  thread_pool_t::thread_t* job = thread_pool_t::inst().run([] {
    std::vector<std::wstring> texts;
    {
      lock_t pins(get_pin_lock());
      for (pin_t* entry : get_pined_paths().entries)
        if (!entry->is_resolved) texts.push_back(entry->text);
    }
    // Absent drives and network paths may take long: the lock is free meanwhile.
    const std::wstring* found = nullptr;
    for (const std::wstring& text : texts) {
      path_t made;
      if (filesys_t::inst()->make_path(made, text.c_str())) {
        found = &text;
        break;
      }
    }
    if (!found) return;
    {
      lock_t pins(get_pin_lock());
      for (pin_t* entry : get_pined_paths().entries)
        if (!entry->is_resolved && same_pin_text(entry->text.c_str(), found->c_str())) entry->is_missing = false;
    }
    post_pins_changed();
  });
  if (job) job->release();
}

void tree_view_t::on_update_playlist_pins() {
  resolve_pins();
  bool changed = false;
  {
    lock_t pins(get_pin_lock());
    for (pin_t* entry : get_pined_paths().entries) {
      path_t* path = entry->get_path();
      if (!path || !path->is_pl_item || !path->pl_item) continue;
      pl_item_t* node = path->pl_item;
      if (entry->pl_seen_change == change_of(node)) continue;
      changed = true;
      entry->is_missing = false;
      path_t made;
      if (filesys_t::inst()->make_path_from_pl_item(made, node)) {
        entry->text = made.path.c_str();
        entry->path = std::move(made);
      }
      entry->pl_seen_change = change_of(entry->path.pl_item ? entry->path.pl_item : node);
    }
  }
  if (!changed) return;
  update_every_tree();
  mark_pins_changed();
}

void tree_view_t::on_shell_change_pins(change_notify_t::cn_event_t* ev) {
  if (ev->event == SHCNE_RENAMEITEM || ev->event == SHCNE_RENAMEFOLDER) {
    // A rename may bring back a missing pin: every entry is tried again.
    {
      lock_t pins(get_pin_lock());
      for (pin_t* entry : get_pined_paths().entries) entry->is_missing = false;
    }
    resolve_pins();
    std::vector<std::pair<pin_t*, path_t>> resolved;
    {
      lock_t pins(get_pin_lock());
      for (pin_t* entry : get_pined_paths().entries) {
        path_t* path = entry->get_path();
        if (path && !path->is_pl_item) resolved.emplace_back(entry, *path);
      }
    }
    // The new paths list the folders along each pin: made on a pool thread, and an entry changed
    // meanwhile keeps what it has.
    if (!resolved.empty()) {
      thread_pool_t::thread_t* job = thread_pool_t::inst().run(
          [resolved = std::move(resolved), from = std::wstring(ev->path1), to = std::wstring(ev->path2)]() mutable {
            bool changed = false;
            for (auto& [entry, before] : resolved) {
              path_t renamed;
              if (rename_path_filesystem(&renamed, &before, from.c_str(), to.c_str()) == -1) continue;
              lock_t pins(get_pin_lock());
              if (!is_listed(entry) || !entry->is_resolved || entry->text != before.path.c_str()) continue;
              entry->text = renamed.path.c_str();
              entry->path = std::move(renamed);
              changed = true;
            }
            if (!changed) return;
            post_pins_changed();
            mark_pins_changed();
          });
      if (job) job->release();
    }
  }
  const bool first = ev->path1[0] != 0;
  if ((ev->event == SHCNE_UPDATEDIR && !first) || ev->event == SHCNE_MEDIAINSERTED || ev->event == SHCNE_DRIVEADD ||
      ((ev->event == SHCNE_CREATE || ev->event == SHCNE_MKDIR) && first))
    check_pin();
}

void tree_view_t::mark_pins_changed() {
  if (saver_t* link = pin_link.load()) link->set_dirty(saver_pin);
}

void tree_view_t::install_pin_saver(saver_t& link) {
  if (!get_pined_paths().savable) link.keep_off(saver_pin);  // read outside the lock the source runs under
  pin_link = &link;
  link.set_source(saver_pin, [](byte_vector_t& out) { get_pined_paths().serialize(out); }, cs_t::inst());
}

}  // namespace g_t
