// The file-list view's information loaders: the full one (batches spread over the pool, only as far as
// the mode and the sort need), the fast one (the file system's cache, never the disk) and the selection
// one (the status bar's items first). The bodies run on the loaders' own threads.
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <atomic>

#include "core/async/posted_timer.h"
#include "core/threads/para.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/view_links.h"
#include "panes/filelist/loaders/filelist_loaders.h"

namespace g_t {

namespace {

constexpr int info_batch = 1024;
// Without an information sort, report mode reads only this many steps around the shown part.
constexpr int info_window_steps = 1000;

bool is_info_column(int column) { return column == 1 || column >= 3; }

void count(int32_t* counter) { ::InterlockedIncrement(reinterpret_cast<volatile LONG*>(counter)); }

// A new entry holding `item`. Under the view lock.
info_entry_t take_entry(filelist_view_t::item_t* item, int index) {
  item->add_use();
  info_entry_t e{item, index};
  e.type_only = item->created != 0 || item->written != 0;
  e.path = item->path;
  if (item->path.is_pl_item && item->path.pl_item && item->path.pl_item->is_path_assign)
    e.target = item->path.pl_item->path;
  return e;
}

void release_all(std::vector<info_entry_t>& entries) {
  for (info_entry_t& e : entries) e.item->release();
  entries.clear();
}

}  // namespace

void for_entries_in_parallel(std::vector<info_entry_t>& entries, const std::atomic<bool>& stop,
                             const std::function<void(info_entry_t&)>& fn) {
  std::atomic<int> next{static_cast<int>(entries.size())};
  para_t::inst().run([&] {
    for (;;) {
      if (stop) return;
      const int k = --next;
      if (k < 0) return;
      fn(entries[static_cast<size_t>(k)]);
    }
  });
}

void store_info(filelist_view_t* view, info_entry_t& e) {
  filelist_view_t::item_t* item = e.item;
  if (!item->info_done) {
    item->info_done = 1;
    if (!e.type_only) {
      item->created = e.info.created;
      item->accessed = e.info.accessed;
      item->written = e.info.written;
      item->size = e.info.size;
    }
    item->type_name = e.info.type_name;
    count(&view->info_count);
  }
  if (!item->fast_info_done) {
    count(&view->fast_info_count);
    item->fast_info_done = 1;
  }
}

namespace {

// The type text of a path that is not a playlist entry, given its real path (empty: none).
void type_name_of(path_t* path, const std::wstring& real, path_wstring_t* out) {
  if (real.empty()) {
    filesys_t::inst()->get_file_type(path, out);
    return;
  }
  // A file the shell treats as a folder (an archive) keeps its extension.
  if ((path->attributes & SFGAO_FOLDER) && !(path->attributes & SFGAO_STREAM)) {
    out->assign(ui_text(L"フォルダ"));
    return;
  }
  const wchar_t* dot = ::PathFindExtensionW(::PathFindFileNameW(real.c_str()));
  if (*dot) out->assign(dot + 1);
}

}  // namespace

void collect_type_name(path_t* path, path_wstring_t* out) {
  filesys_t* fs = filesys_t::inst();
  out->clear();
  if (path->is_pl_item) {
    path_t target;
    bool assigned = false;
    {
      lock_t fs_lock(fs->cs);
      if (path->pl_item && path->pl_item->is_path_assign) target = path->pl_item->path, assigned = true;
    }
    if (assigned) collect_type_name(&target, out);
    return;
  }
  type_name_of(path, path->is_archive_member() ? std::wstring() : fs->get_real_path(path), out);
}

void load_info_entry(info_entry_t& e, IShellFolder* folder) {
  filesys_t* fs = filesys_t::inst();
  if (e.type_only) {
    collect_type_name(&e.path, &e.info.type_name);
  } else if (folder) {
    path_t& source = e.path.is_pl_item && e.target.get_idl() ? e.target : e.path;
    auto time = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // Some shells answer the find-data request from the times kept in the item id, to two seconds;
    // a file on disk is asked directly, which gives the same record to the tick.
    WIN32_FILE_ATTRIBUTE_DATA disk;
    WIN32_FIND_DATAW data;
    const std::wstring real = source.is_archive_member() ? std::wstring() : fs->get_real_path(&source);
    if (!real.empty() && ::GetFileAttributesExW(real.c_str(), GetFileExInfoStandard, &disk)) {
      e.info.created = time(disk.ftCreationTime);
      e.info.accessed = time(disk.ftLastAccessTime);
      e.info.written = time(disk.ftLastWriteTime);
      e.info.size = (static_cast<uint64_t>(disk.nFileSizeHigh) << 32) | disk.nFileSizeLow;
    } else if (source.get_idl() &&
               SUCCEEDED(::SHGetDataFromIDListW(folder, ::ILFindLastID(source.get_idl()), SHGDFIL_FINDDATA, &data,
                                                sizeof data))) {
      e.info.created = time(data.ftCreationTime);
      e.info.accessed = time(data.ftLastAccessTime);
      e.info.written = time(data.ftLastWriteTime);
      e.info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }
    // The real path is costly to make: the type reuses it unless a playlist entry's target stood in.
    if (!e.path.is_pl_item) {
      e.info.type_name.clear();
      type_name_of(&e.path, real, &e.info.type_name);
    } else {
      collect_type_name(&e.path, &e.info.type_name);
    }
  } else {
    fs->get_file_info(&e.path, &e.info);
  }
}

void check_info_complete(filelist_view_t* view) {
  const int n = static_cast<int>(view->items.size());
  if (n > 0 && (view->info_count == n || view->fast_info_count == n))
    ::PostMessageW(view->hwnd(), filelist_view_t::sort_again_message, 0, 0);
}

// --- Full information

filelist_view_t::load_info_thread_t::load_info_thread_t(filelist_view_t* view)
    : loader_t(view, info_worker, false, false) {
  entries.reserve(info_batch);
  start();
}

filelist_view_t::load_info_thread_t::~load_info_thread_t() { wait(); }

void filelist_view_t::load_info_thread_t::go_busy() {
  drop_shell_objects();
  loader_t::go_busy();
}

void filelist_view_t::load_info_thread_t::drop_shell_objects() {
  folder.reset();
  folder_key = L"///////";  // matches no folder
}

bool filelist_view_t::load_info_thread_t::batch() {
  path_t shown;
  {
    lock_t hold(lock);
    shown = view->path.is_pl_item && view->path.pl_item && view->path.pl_item->is_path_assign
                ? view->path.pl_item->path
                : view->path;
  }
  // Bound outside the lock: the shell may take its time.
  if (shown.kind != 0) {
    drop_shell_objects();
  } else if (_wcsicmp(shown.path.c_str(), folder_key.c_str()) != 0) {
    folder = filesys_t::inst()->bind_sf_real(&shown);
    folder_key = shown.path.c_str();
  }
  {
    lock_t hold(lock);
    const int column = view->wanted_sort_column;
    const bool ascending = view->wanted_sort_ascending != 0;
    const int n = static_cast<int>(view->items.size());
    int limit = 2 * n;
    if (!is_info_column(column)) {
      if (view->mode != report_mode) return false;
      limit = std::min(limit, info_window_steps);
    }
    // Until the new sort is carried out, items it already counted need not be read again.
    const bool sort_pending = view->last_sort_column != column || (view->last_sort_ascending != 0) != ascending;
    walk(view->info_scan, true, limit, nullptr, false, [&](item_t* item, int i) {
      if (item->info_done || (sort_pending && item->fast_info_done)) return true;
      entries.push_back(take_entry(item, i));
      return static_cast<int>(entries.size()) < info_batch;
    });
    if (entries.empty()) return false;
    set_seq();
  }
  for_entries_in_parallel(entries, suspended, [this](info_entry_t& e) {
    if (on_load("info", e.path)) load_info_entry(e, folder.get());
  });
  {
    lock_t hold(lock);
    if (!aborted && !suspended) {
      // The pool threads store without the lock: this thread holds it for them, so nothing in the
      // store may take it.
      for_entries_in_parallel(entries, std::atomic<bool>{false}, [this](info_entry_t& e) { store_info(view, e); });
      for (info_entry_t& e : entries) report(e.index);
    }
    check_info_complete(view);
    aborted = false;
  }
  // Holds are dropped here, on this thread: a removed item's last hold destroys it, and freeing its
  // regions takes the lock, which a pool thread must never wait for while this thread holds it.
  release_all(entries);
  return true;
}

// --- Information from the file system's cache

filelist_view_t::load_info_fast_thread_t::load_info_fast_thread_t(filelist_view_t* view)
    : loader_t(view, info_fast_worker, false, false) {
  entries.reserve(info_batch);
  start();
}

filelist_view_t::load_info_fast_thread_t::~load_info_fast_thread_t() { wait(); }

bool filelist_view_t::load_info_fast_thread_t::batch() {
  {
    lock_t hold(lock);
    const int n = static_cast<int>(view->items.size());
    bool counted = false;
    walk(view->info_fast_scan, true, 2 * n, nullptr, false, [&](item_t* item, int i) {
      if (item->info_done && !item->fast_info_done) {
        item->fast_info_done = 1;
        count(&view->fast_info_count);
        counted = true;
        return true;
      }
      if (item->fast_info_tried || item->info_done) return true;
      item->fast_info_tried = 1;
      entries.push_back(take_entry(item, i));
      return static_cast<int>(entries.size()) < info_batch;
    });
    if (counted) check_info_complete(view);
    if (entries.empty()) return false;
    set_seq();
  }
  filesys_t* fs = filesys_t::inst();
  {
    lock_t cache(fs->cs);  // guards the cache for the whole batch
    for (info_entry_t& e : entries) {
      if (const file_info_t* hit = fs->get_file_info_cache(&e.path)) {
        e.info = *hit;
        e.found = 1;
      }
    }
  }
  {
    lock_t hold(lock);
    if (!aborted && !suspended) {
      for (info_entry_t& e : entries) {
        if (!e.found) continue;
        item_t* item = e.item;
        if (!item->fast_info_done) {
          count(&view->fast_info_count);
          item->fast_info_done = 1;
        }
        if (!item->info_done) {
          if (item->created == 0) {
            item->created = e.info.created;
            item->accessed = e.info.accessed;
            item->written = e.info.written;
            item->size = e.info.size;
          }
          item->type_name = e.info.type_name;
        }
        report(e.index);
      }
    }
    check_info_complete(view);
    aborted = false;
  }
  release_all(entries);
  return true;
}

// --- Information of the selection

filelist_view_t::load_info_select_thread_t::load_info_select_thread_t(filelist_view_t* view)
    : loader_t(view, 0, false, false) {
  start();
}

filelist_view_t::load_info_select_thread_t::~load_info_select_thread_t() { wait(); }

void filelist_view_t::load_info_select_thread_t::go_idle() {
  // One last status-bar update for what was stored.
  post_timer(view->hwnd(), statusbar_timer_id, 0);
  ::PostMessageW(view->hwnd(), WM_TIMER, statusbar_timer_id, 0);
}

void filelist_view_t::load_info_select_thread_t::go_busy() {
  post_timer(view->hwnd(), statusbar_timer_id, 200);
}

bool filelist_view_t::load_info_select_thread_t::batch() {
  info_entry_t e{nullptr, -1};
  {
    lock_t hold(lock);
    const int n = static_cast<int>(view->items.size());
    if (view->select_first >= 0) {
      for (int i = std::max(0, view->select_first); i <= std::min(view->select_last, n - 1) && !e.item; ++i)
        if (!view->items[static_cast<size_t>(i)]->info_done) e = take_entry(view->items[static_cast<size_t>(i)], i);
    } else if (view->focus_index >= 0 && view->focus_index < n) {
      item_t* focused = view->items[static_cast<size_t>(view->focus_index)];
      if (focused->selected && !focused->info_done) e = take_entry(focused, view->focus_index);
    }
    if (!e.item) return false;
    set_seq();
  }
  if (on_load("select", e.path)) load_info_entry(e, nullptr);
  {
    lock_t hold(lock);
    if (!aborted && !suspended) store_info(view, e);
    check_info_complete(view);
    aborted = false;
  }
  e.item->release();
  return true;
}

}  // namespace g_t
