// The file-list view's icon loaders: shared image-list indices by type for the whole list, own icons and
// overlay marks for the items near the shown part. The bodies run on the loaders' own threads.
#include <shlwapi.h>

#include <algorithm>

#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/loaders/filelist_loaders.h"

namespace g_t {

namespace {

// Batch sizes: the fast loader is cheap per item, the other two ask the shell for each.
constexpr int fast_batch = 32;
constexpr int icons_batch = 2;

struct icon_entry_t {
  filelist_view_t::item_t* item;
  int32_t index;
  path_t path;
  path_t source;  // where the shell folder comes from: a playlist entry's target, else the path
  HICON icon = nullptr;
  int value = 0;  // image-list index + 1, or the overlay
};

bool is_own_icon_ext(const wchar_t* ext) {
  return ::lstrcmpiW(ext, L".exe") == 0 || ::lstrcmpiW(ext, L".lnk") == 0 || ::lstrcmpiW(ext, L".ico") == 0;
}

// Whether the item may have an icon of its own: folders, storages, programs, shortcuts, icon files.
bool needs_own_icon(path_t* path) {
  if (path->attributes & (SFGAO_FOLDER | SFGAO_STORAGE)) return true;
  const std::wstring name = filesys_t::get_filename(path);
  return is_own_icon_ext(::PathFindExtensionW(name.c_str()));
}

// The shell folder a playlist entry's icon comes from is its target's parent. Under the lock.
path_t icon_source_of(const path_t& path) {
  if (path.is_pl_item && path.pl_item && path.pl_item->is_path_assign) return path.pl_item->path;
  return path;
}

void release_entries(std::vector<icon_entry_t>& batch) {
  for (icon_entry_t& e : batch) {
    if (e.icon) ::DestroyIcon(e.icon);
    e.item->release();
  }
  batch.clear();
}

}  // namespace

// --- Fast icon indices

filelist_view_t::load_icons_fast_thread_t::load_icons_fast_thread_t(filelist_view_t* view)
    : loader_t(view, icons_fast_worker, false, false) {
  start();
}

filelist_view_t::load_icons_fast_thread_t::~load_icons_fast_thread_t() { wait(); }

bool filelist_view_t::load_icons_fast_thread_t::batch() {
  std::vector<icon_entry_t> batch;
  {
    lock_t hold(lock);
    const int n = static_cast<int>(view->items.size());
    walk(view->icons_fast_scan, true, 2 * n, nullptr, false, [&](item_t* item, int i) {
      if (item->fast_icon_index != 0) return true;
      item->add_use();
      batch.push_back({item, i, item->path, path_t()});
      return static_cast<int>(batch.size()) < fast_batch;
    });
    if (batch.empty()) return false;
    set_seq();
  }
  filesys_t* fs = filesys_t::inst();
  size_t loaded = 0;
  for (; loaded < batch.size() && !suspended; ++loaded) {
    const int index = on_load("fast", batch[loaded].path) ? fs->load_icon_idx_fast(&batch[loaded].path) : 0;
    batch[loaded].value = std::max(0, index) + 1;
  }
  {
    lock_t hold(lock);
    for (size_t k = 0; k < loaded && !suspended; ++k) {
      batch[k].item->fast_icon_index = batch[k].value;
      report(batch[k].index);
    }
  }
  release_entries(batch);
  return true;
}

// --- Own icons

filelist_view_t::load_icons_thread_t::load_icons_thread_t(filelist_view_t* view)
    : loader_t(view, icons_worker, true, false) {
  start();
}

filelist_view_t::load_icons_thread_t::~load_icons_thread_t() { wait(); }

void filelist_view_t::load_icons_thread_t::go_idle() {
  drop_shell_objects();
  loader_t::go_idle();
}

void filelist_view_t::load_icons_thread_t::drop_shell_objects() {
  folder.reset();
  folder_of = path_t();
  bound = false;
}

bool filelist_view_t::load_icons_thread_t::batch() {
  std::vector<icon_entry_t> batch;
  int size = 16;
  {
    lock_t hold(lock);
    const int n = static_cast<int>(view->items.size());
    size = icon_size_for(view->mode == icon_mode ? view->thumb_size : view->line_height);
    const int limit = std::min(view->icon_range_size, 2 * n);
    walk(view->icons_scan, false, limit, view->icon_range, false, [&](item_t* item, int i) {
      if (item->icon_done || item->icon_size == size || item->icon_index != 0) return true;
      item->add_use();
      batch.push_back({item, i, item->path, icon_source_of(item->path)});
      return static_cast<int>(batch.size()) < icons_batch;
    });
    if (batch.empty()) return false;
    set_seq();
  }
  filesys_t* fs = filesys_t::inst();
  std::vector<uint8_t> done(batch.size(), 0);
  for (size_t k = 0; k < batch.size() && !suspended; ++k) {
    icon_entry_t& e = batch[k];
    // Most files take their type's icon from the fast loader: decided before any folder is bound, so
    // a folder of such files costs no shell call here.
    if (!needs_own_icon(&e.path)) {
      done[k] = 1;
      continue;
    }
    if (!bound || !e.source.is_same_idl(folder_of)) {
      const ITEMIDLIST* child = nullptr;
      folder = fs->bind_parent_sf_real(&e.source, &child);
      folder_of = e.source;
      bound = true;
    }
    for (int s = size; !e.icon && e.value <= 0 && s >= 16; s /= 2) {
      int index = -1;
      if (on_load("icons", e.path, s)) fs->load_icon(folder.get(), &e.path, s, &e.icon, &index);
      e.value = index + 1;
    }
    done[k] = 1;
  }
  {
    lock_t hold(lock);
    for (size_t k = 0; k < batch.size() && !suspended; ++k) {
      icon_entry_t& e = batch[k];
      if (!done[k]) break;
      if (e.icon) {
        // The old icon's texture belongs to the device, which only the UI thread may touch.
        if (e.item->icon) view->retired_icons.push_back(std::move(e.item->icon));
        e.item->icon = std::make_unique<icon_t>(e.icon);
        ::DestroyIcon(e.icon);
        e.icon = nullptr;
        e.item->icon_size = size;
      } else {
        e.item->icon_done = 1;
      }
      e.item->icon_index = e.value;
      report(e.index);
    }
  }
  release_entries(batch);
  return true;
}

// --- Overlay marks

filelist_view_t::load_overlays_thread_t::load_overlays_thread_t(filelist_view_t* view)
    : loader_t(view, overlays_worker, true, false) {
  start();
}

filelist_view_t::load_overlays_thread_t::~load_overlays_thread_t() { wait(); }

void filelist_view_t::load_overlays_thread_t::go_idle() {
  drop_shell_objects();
  loader_t::go_idle();
}

void filelist_view_t::load_overlays_thread_t::drop_shell_objects() {
  overlays.reset();
  folder.reset();
  folder_of = path_t();
  bound = false;
}

bool filelist_view_t::load_overlays_thread_t::batch() {
  std::vector<icon_entry_t> batch;
  {
    lock_t hold(lock);
    const int n = static_cast<int>(view->items.size());
    const int limit = std::min(view->icon_range_size, 2 * n);
    walk(view->overlays_scan, false, limit, view->icon_range, false, [&](item_t* item, int i) {
      if (item->overlay_done) return true;
      item->add_use();
      batch.push_back({item, i, item->path, icon_source_of(item->path)});
      return static_cast<int>(batch.size()) < icons_batch;
    });
    if (batch.empty()) return false;
    set_seq();
  }
  filesys_t* fs = filesys_t::inst();
  size_t loaded = 0;
  for (; loaded < batch.size() && !suspended; ++loaded) {
    icon_entry_t& e = batch[loaded];
    path_t& source = e.source;
    if (!bound || !source.is_same_idl(folder_of)) {
      overlays.reset();
      const ITEMIDLIST* child = nullptr;
      folder = fs->bind_parent_sf_real(&source, &child);
      // Wine's shell folders may offer none: the marks then stay 0.
      if (folder) folder->QueryInterface(IID_IShellIconOverlay, overlays.put_void());
      folder_of = source;
      bound = true;
    }
    if (overlays && source.get_idl()) {
      int overlay = 0;
      if (SUCCEEDED(overlays->GetOverlayIndex(::ILFindLastID(source.get_idl()), &overlay))) e.value = overlay;
    }
  }
  {
    lock_t hold(lock);
    for (size_t k = 0; k < loaded && !suspended; ++k) {
      batch[k].item->overlay = batch[k].value;
      batch[k].item->overlay_done = 1;
      report(batch[k].index);
    }
  }
  release_entries(batch);
  return true;
}

}  // namespace g_t
