// The address bar keeps its shown path, segments and history right after shell renames, media changes
// and playlist edits; and the registry of live bars through which the file system's fan-out finds them.
// UI thread.
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/paths/rename_path.h"
#include "filesys/view_links.h"
#include "navigation/address_window.h"

namespace g_t {

namespace {

// Guarded by the program-wide section.
std::vector<address_window_t*>& live_bars() {
  static std::vector<address_window_t*> bars;
  return bars;
}

// The bar of the running window (g_wid) on `side` (0 the file list's, 1 the viewer's); null when none.
address_window_t* bar_of(int side) {
  lock_t hold(cs_t::inst());
  for (address_window_t* bar : live_bars())
    if (bar->wid == g_wid && (bar->owner.viewer ? 1 : 0) == side) return bar;
  return nullptr;
}

// A playlist entry whose node changed since `seen` was stored.
bool is_stale_pl(const path_t& p, int seen) { return p.is_pl_item && p.pl_item && address_window_t::pl_change_of(p) != seen; }

}  // namespace

void address_window_t::register_bar() {
  lock_t hold(cs_t::inst());
  live_bars().push_back(this);
}

void address_window_t::unregister_bar() {
  lock_t hold(cs_t::inst());
  auto& bars = live_bars();
  bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

void address_window_t::install_change_links() {
  view_links_t& links = view_links_t::inst();
  links.shell_change.address = [](int side, change_notify_t::cn_event_t* event) {
    if (address_window_t* bar = bar_of(side)) bar->on_shell_change(event);
  };
  links.playlist.address = [](int side) {
    if (address_window_t* bar = bar_of(side)) bar->on_update_playlist();
  };
  // A saved search added or removed: the Everything button of a bar showing a search follows it.
  links.ev_items.address = [](int side) {
    address_window_t* bar = bar_of(side);
    if (bar && !bar->items.empty()) bar->update_ui();
  };
  // The overlay pass reaches the file list's bar: its overlay is loaded again when it may have changed.
  links.overlays.address = [] {
    address_window_t* bar = bar_of(0);
    if (!bar) return;
    {
      lock_t hold(bar->lock);
      if (bar->overlay_idx <= 4) return;
      bar->overlay_done = false;
    }
    bar->wake_overlay_thread();
  };
}

void address_window_t::on_shell_change(change_notify_t::cn_event_t* event) {
  const LONG kind = event->event;
  if (kind != SHCNE_RENAMEITEM && kind != SHCNE_RENAMEFOLDER && kind != SHCNE_MEDIAINSERTED &&
      kind != SHCNE_MEDIAREMOVED)
    return;
  if (!event->path1[0]) return;
  const bool media = kind == SHCNE_MEDIAINSERTED || kind == SHCNE_MEDIAREMOVED;
  const wchar_t* old_text = event->path1;
  // A media change names the drive once: it is both the old and the new text.
  const wchar_t* new_text = media ? event->path1 : event->path2;
  if (!new_text[0]) return;

  if (!path.is_pl_item) {
    path_t renamed;
    if (rename_path_filesystem(&renamed, &path, old_text, new_text) != -1) {
      lock_t hold(lock);
      path = renamed;
      items = make_items(path.path.c_str());
      update_items_width();
      reset_icon_(&path);
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      mw->set_window_text(&path);
    }
  }

  // Entries often repeat a path: an equal text already handled is copied instead of asked again.
  std::vector<path_t*> handled;
  auto follow = [&](path_t& stored) {
    if (stored.is_pl_item) return;
    for (path_t* earlier : handled) {
      if (!same_path_text(earlier->path.c_str(), stored.path.c_str())) continue;
      stored = *earlier;
      handled.push_back(&stored);
      return;
    }
    path_t renamed;
    if (rename_path_filesystem(&renamed, &stored, old_text, new_text) != -1) stored = renamed;
    handled.push_back(&stored);
  };
  for (auto& entry : history) {
    follow(entry->path);
    if (entry->has_root) follow(entry->root_path);
  }
}

void address_window_t::make_item_paths() {
  std::vector<std::wstring> texts;
  {
    lock_t hold(lock);
    for (auto& item : items)
      if (!item->path_made) texts.push_back(item->path_text);
  }
  if (texts.empty()) return;
  std::vector<path_t> made(texts.size());
  std::vector<char> ok(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) ok[i] = filesys_t::inst()->make_path(made[i], texts[i].c_str());
  lock_t hold(lock);
  for (auto& item : items) {
    if (item->path_made) continue;
    const auto at = std::find(texts.begin(), texts.end(), item->path_text);
    if (at == texts.end() || !ok[static_cast<size_t>(at - texts.begin())]) continue;
    item->path = made[static_cast<size_t>(at - texts.begin())];
    item->path_made = true;
  }
}

void address_window_t::on_update_playlist() {
  make_item_paths();
  filesys_t* fs = filesys_t::inst();
  bool rebuilt = false;
  lock_t hold(lock);
  lock_t fs_hold(fs->cs);
  for (auto& item : items) {
    // A segment whose path cannot be made is no playlist entry.
    if (!item->path_made || !is_stale_pl(item->path, item->pl_seen_change)) continue;
    path_t fresh;
    if (path.is_pl_item && path.pl_item && fs->make_path_from_pl_item(fresh, path.pl_item)) path = fresh;
    reset_icon_(&path);
    items = make_items(path.path.c_str());
    update_items_width();
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    mw->set_window_text(&path);
    rebuilt = true;
    break;
  }
  for (auto& entry : history) {
    path_t fresh;
    if (is_stale_pl(entry->path, entry->pl_seen_change) && fs->make_path_from_pl_item(fresh, entry->path.pl_item))
      entry->path = fresh;
    if (entry->has_root && is_stale_pl(entry->root_path, entry->root_pl_seen_change) &&
        fs->make_path_from_pl_item(fresh, entry->root_path.pl_item))
      entry->root_path = fresh;
  }
  if (!rebuilt) return;
  // The new segments' change counters, once their paths are made outside the section.
  fs_hold.reset();
  hold.reset();
  make_item_paths();
  lock_t again(lock);
  lock_t fs_again(fs->cs);
  for (auto& item : items) item->pl_seen_change = item->path_made ? pl_change_of(item->path) : 0;
}

}  // namespace g_t
