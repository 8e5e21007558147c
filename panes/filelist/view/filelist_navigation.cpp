// Showing a folder in the file-list view, finding the item the user came from, and opening items. UI
// thread (the showing and opening on fibers of async operations; listings on pool threads).
#include <algorithm>
#include <cwchar>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/base/defer_list.h"
#include "core/clients/sandbox.h"
#include "core/threads/work_mgr.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t {

namespace {

bool same_text(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }

// Whether `text` begins with `prefix` (without regard to case) and is longer.
bool is_below(const wchar_t* text, const wchar_t* prefix) {
  size_t n = std::wcslen(prefix);
  return std::wcslen(text) > n && _wcsnicmp(text, prefix, n) == 0;
}

// An archive member read through a plug-in host. The two bits mean this only on members: other items
// carry the shell's own attribute bits there.
bool read_by_host(const path_t& p) { return p.container_len && (p.attributes & (ATTR_SEVEN_ZIP | ATTR_MUPDF)); }

}  // namespace

void filelist_view_t::set_path_async(path_t path, bool parent) {
  filesys_t* fs = filesys_t::inst();
  path_t folder;
  path_t requested = path;
  std::vector<filesys_t::gc_result_t*> children;
  defer_list_t cleanup;
  cleanup.add([&children] { filesys_t::gc_result_t::free_all(children); });
  try {
    a_wait([&] {
      if (!parent && path.is_folder()) {
        folder = path;
      } else if (!fs->make_path(folder, filesys_t::get_parent_path(path.path.c_str()).c_str())) {
        failed_a_wait();
      }
    });
    // Loader requests for archive members would otherwise be awaited before the new listing.
    if (read_by_host(this->path) || read_by_host(path)) {
      work_mgr_t::inst().inc_seq(work_id);
      sandbox_t::inst()->terminate_processes_just(work_id);
    }
    // The items own their records, so the listing is made of plain paths, moved into items later.
    a_wait([&] {
      if (!fs->get_children(&folder, &children, sizeof(filesys_t::gc_result_t), false)) failed_a_wait();
    });
    // The tree and the address bar follow as side operations: a failure of either still installs the
    // listing. Each keeps its own copy of the folder, since a cancelled wait at the barrier leaves
    // this frame while they may still run.
    side_a_sync([this, folder] {
      if (mw) mw->follow_filer_tree_async(&folder);
    });
    side_a_sync([this, folder] {
      if (on_path) on_path(folder);
    });
    barrier();
  } catch (...) {
    // The loaders resume on the old listing, whose work the archive step above may have made stale.
    {
      lock_t hold(lock);
      for (loader_t* l : all_loaders()) l->update_seq();
    }
    update_scroll_pos();
    throw;
  }
  on_gc_finished(&requested, &folder, &children);
}

void filelist_view_t::on_gc_finished(path_t* select_path, path_t* folder,
                                     std::vector<filesys_t::gc_result_t*>* results) {
  filesys_t* fs = filesys_t::inst();
  {
    lock_t hold(lock);
    defer_list_t deferred;
    deferred.add([this] { start_load_info_select(); });
    // Results still on their way for the old listing become stale, and the hosts still decoding for
    // it end: a loader waiting on a host cannot end it itself, and would hold the new listing's
    // pictures back until the host's time-out.
    work_mgr_t::inst().inc_seq(work_id);
    fs->host_pool()->terminate_processes(work_id, true);
    for (loader_t* l : all_loaders()) l->update_seq();

    // The selection memory: the focused item's entry learns its position, and a folder left for one
    // that is not below it rebuilds the memory down to the focused item.
    item_t* focused = focus_index >= 0 && focus_index < static_cast<int>(items.size()) ? items[focus_index] : nullptr;
    if (focused) {
      for (select_memory_entry_t& e : select_memory)
        if (same_text(e.path.c_str(), focused->path.path.c_str())) e.list_pos = focused->list_pos;
    }
    if (!is_below(folder->path.c_str(), path.path.c_str())) {
      int k = -1;
      for (size_t i = 0; i < select_memory.size(); ++i)
        if (same_text(select_memory[i].path.c_str(), path.path.c_str())) k = static_cast<int>(i);
      select_memory.resize(static_cast<size_t>(k + 1));
      std::vector<std::wstring> parts = filesys_t::parse_path(path.path.c_str());
      std::wstring joined;
      for (size_t c = 0; c < parts.size(); ++c) {
        joined += (c ? L"\\" : L"") + parts[c];
        if (static_cast<int>(c) > k) select_memory.push_back({joined, -1});
      }
      if (focused) select_memory.push_back({focused->path.path.c_str(), focused->list_pos});
    }

    path = *folder;
    drop_all_items();
    sorted_column = last_sort_column = -1;
    info_count = fast_info_count = 0;
    items.reserve(results->size());
    for (filesys_t::gc_result_t* r : *results) {
      item_t* item = new item_t();
      item->path = std::move(r->path);
      item->list_pos = static_cast<int32_t>(items.size());
      items.push_back(item);
    }
    filesys_t::gc_result_t::free_all(*results);

    int target = -1;
    if (!same_text(select_path->path.c_str(), folder->path.c_str())) {
      for (size_t i = 0; i < items.size() && target < 0; ++i)
        if (same_text(items[i]->path.path.c_str(), select_path->path.c_str())) target = static_cast<int>(i);
    }
    icon_heights.clear();
    anchor_index = select_first = select_last = -1;
    range_centre = -1;
    update_list_mode_columns();
    update_scroll_range(false);
    focus_index = -1;
    if (target >= 0) {
      select_item(target, false, false, false);
    } else {
      select_item_from_memory();
    }
    sorted_column = last_sort_column = -1;
    sorted_ascending = last_sort_ascending = 1;
    update_statusbar();
    if (flw) {
      flw->update_ui();
      if (flw->column_window) {
        flw->column_window->update_is_folder_();
        flw->column_window->update_name_width();
      }
    }

    lock_t fs_hold(fs->cs);
    if (path.is_pl_item && path.pl_item) {
      if (pl_node) pl_node->release();
      pl_node = path.pl_item;
      pl_node->ref_count.fetch_add(1);
      pl_node_seen = pl_node->change_count;
      if (!path.holds_open_count) {
        pl_node->open_count.fetch_add(1);
        path.holds_open_count = 1;
      }
      for (item_t* item : items)
        if (item->path.is_pl_item && item->path.pl_item) item->pl_seen = item->path.pl_item->change_count;
    }
    if (path.is_pl_item && path.pl_item && path.pl_item->is_path_assign && path.pl_item->path.idl.get()) {
      path.pl_item->path.everything_parse();
    } else {
      path.everything_parse();
    }
    if (path.is_pl_item) fs->cleanup_pl_item();
    reverse_scan = 0;
    // The next scroll message tells the scan's direction from the new listing's positions.
    if (flw) {
      if (v_bar()) flw->last_v_pos = v_bar()->pos;
      if (h_bar()) flw->last_h_pos = h_bar()->pos;
    }
    has_listing = true;
  }
  // The keyboard goes to the list a moment later, after whatever the navigation's caller focuses. A
  // folder tree keeps it: a click on its row took it there, and its arrow keys walk on through the
  // folders that this list then shows.
  if (mw && !mw->is_tree_focused()) mw->set_focus_later(handle.get());
  ::InvalidateRect(handle.get(), nullptr, FALSE);
  resume_worker_thread();
}

bool filelist_view_t::select_item_from_memory() {
  const int n = static_cast<int>(items.size());
  for (auto e = select_memory.rbegin(); e != select_memory.rend(); ++e) {
    if (!same_text(filesys_t::get_parent_path(e->path.c_str()).c_str(), path.path.c_str())) continue;
    int found = -1;
    if (e->list_pos >= 0 && e->list_pos < n) {
      for (int i = std::max(0, e->list_pos - 50); i < std::min(n, e->list_pos + 50) && found < 0; ++i)
        if (same_text(items[i]->path.path.c_str(), e->path.c_str())) found = i;
    }
    for (int i = 0; i < n && found < 0; ++i)
      if (same_text(items[i]->path.path.c_str(), e->path.c_str())) found = i;
    if (found < 0) continue;
    select_item(found, false, false, false);
    return true;
  }
  if (scrollbar_t* bar = mode == list_mode ? h_bar() : v_bar()) {
    bar->set_pos(0, true);
    update_scroll_pos();
  }
  return false;
}

void filelist_view_t::open_item_async(int n) {
  path_t copy = items[n]->path;
  mw->open_path_async(copy);
}

void filelist_view_t::open_item_in_new_window_async(int n) {
  path_t copy = items[n]->path;
  pane_host_t* fresh = mw->clone();
  if (!fresh) failed_a_sync();
  {
    wid_scope_t scope(window_index_of(fresh));
    fresh->open_path_async(copy);
    fresh->show_window();
  }
}

}  // namespace g_t
