// The file-list view's eight kinds of loader threads. Each sleeps on its event, walks the items outward
// from the shown part in batches picked under the view lock, loads with no lock held and stores under
// the lock. Made, woken and destroyed on the UI thread; `main` and the passes run on the loader itself.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/cs.h"
#include "core/threads/worker_thread.h"
#include "filesys/filesys_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/paint/text_texture.h"

namespace g_t {

// Called on a loader's thread before each load ("thumb" with the picture size asked, "icons" with
// the icon size tried, "fast", "info", "select", "name" with the mode), from several threads at once;
// false makes that load find nothing. Tests count, fail or hold up loads here.
extern std::function<bool(const char* loader, const path_t& path, int size)> filelist_load_hook;
inline bool on_load(const char* loader, const path_t& path, int size = 0) {
  return !filelist_load_hook || filelist_load_hook(loader, path, size);
}

// Index of step k of a walk from `start`: one-way (downward when `reverse`) or alternating
// (s, s-1, s+1, s-2, ...).
int scan_index(bool alternating, int start, int k, bool reverse);

// Icon size of the icon loader for a thumbnail size (icon mode) or line height: 16 below 32, else the
// largest power of two not above it, at most 256.
int icon_size_for(int s);

// The picture size asked of the file system for a view thumbnail size: 256 up to 256, else the size.
inline int thumb_request_size(int thumb_size) { return thumb_size <= 256 ? 256 : thumb_size; }

// The folder text of the report mode: the path text up to its last backslash (empty without one),
// at most 511 characters.
std::wstring folder_text_of(const wchar_t* path_text);
// The folder cell's text of an item: a search hit's is the folder it really lies in.
std::wstring folder_cell_text(const path_t& path);

// What the loaders share: the loop, the thread's context and the walk over the view's items.
struct filelist_view_t::loader_t : worker_thread_t {
  // The common loop: idle step, wait, busy step, passes until a pick comes back empty.
  void main() override;

  filelist_view_t* view;  // null once a thumbnail loader outlives its view (read under `lock`)
  const uint32_t worker_id;
  const int wid;
  const bool background;  // plug-in host requests from here keep the host at its own priority
  CRITICAL_SECTION* lock;  // the program-wide section, which is also the view lock

 protected:
  loader_t(filelist_view_t* view, uint32_t worker_id, bool below_normal, bool background);
  // Ends the constructor of the most derived class: the thread may only run once it is whole.
  void start();

  // One batch: pick, load, store, drop the holds. False when the pick found nothing.
  virtual bool batch() = 0;
  // The idle and busy steps; the selection loader drives the status-bar timer instead.
  virtual void go_idle();
  virtual void go_busy();
  // The thumbnail loaders ignore a wake-up while they are stopped.
  virtual bool sleeps_while_stopped() const { return false; }
  // Lets go of the shell objects the loader keeps between batches. On the loader's thread, before it
  // leaves COM: a proxy released on another thread after that would call into a dead apartment.
  virtual void drop_shell_objects() {}

  // Walks `scan` under the view lock and hands each index to `take` (item, index), which returns
  // false when the batch is full. `range` bounds the walk (null: the whole list); `stop_outside` ends
  // it at the first index outside the list or the range instead of stepping over it.
  template <class take_fn>
  void walk(scan_t& scan, bool alternating, int max_steps, const int32_t* range, bool stop_outside, take_fn take) {
    const int n = static_cast<int>(view->items.size());
    while (scan.step < max_steps && !suspended) {
      const int i = scan_index(alternating, scan.start, scan.step, !alternating && view->reverse_scan);
      const bool inside = i >= 0 && i < n && (!range || (i >= range[0] && i <= range[1]));
      if (!inside && stop_outside) return;
      ++scan.step;
      if (inside && !take(view->items[static_cast<size_t>(i)], i)) return;
    }
  }
  // Passes the item's rectangle to the dirty-rectangle timer. Under the view lock.
  void report(int index);
};

struct filelist_view_t::load_thumb_thread_t : loader_t {
  explicit load_thumb_thread_t(filelist_view_t* view);
  ~load_thumb_thread_t() override;

 protected:
  bool batch() override;
  bool sleeps_while_stopped() const override { return true; }
};

struct filelist_view_t::load_icons_thread_t : loader_t {
  explicit load_icons_thread_t(filelist_view_t* view);
  ~load_icons_thread_t() override;

 protected:
  bool batch() override;
  void go_idle() override;
  void drop_shell_objects() override;
  // The parent folder bound last and the path it was bound for.
  com_ptr_t<IShellFolder> folder;
  path_t folder_of;
  bool bound = false;
};

struct filelist_view_t::load_icons_fast_thread_t : loader_t {
  explicit load_icons_fast_thread_t(filelist_view_t* view);
  ~load_icons_fast_thread_t() override;

 protected:
  bool batch() override;
};

struct filelist_view_t::load_overlays_thread_t : loader_t {
  explicit load_overlays_thread_t(filelist_view_t* view);
  ~load_overlays_thread_t() override;

 protected:
  bool batch() override;
  void go_idle() override;
  void drop_shell_objects() override;
  com_ptr_t<IShellFolder> folder;
  com_ptr_t<IShellIconOverlay> overlays;
  path_t folder_of;
  bool bound = false;
};

// One entry of an information batch.
struct info_entry_t {
  filelist_view_t::item_t* item;
  int32_t index;
  uint8_t type_only = 0;
  uint8_t found = 0;
  file_info_t info;
  path_t path;
  path_t target;  // a playlist entry's target, whose find data counts
};

struct filelist_view_t::load_info_thread_t : loader_t {
  explicit load_info_thread_t(filelist_view_t* view);
  ~load_info_thread_t() override;

 protected:
  bool batch() override;
  void go_busy() override;
  void drop_shell_objects() override;
  com_ptr_t<IShellFolder> folder;
  std::wstring folder_key;
  std::vector<info_entry_t> entries;
};

struct filelist_view_t::load_info_fast_thread_t : loader_t {
  explicit load_info_fast_thread_t(filelist_view_t* view);
  ~load_info_fast_thread_t() override;

 protected:
  bool batch() override;
  std::vector<info_entry_t> entries;
};

struct filelist_view_t::load_info_select_thread_t : loader_t {
  explicit load_info_select_thread_t(filelist_view_t* view);
  ~load_info_select_thread_t() override;
  bool has_ended() const { return ::WaitForSingleObject(handle.get(), 0) != WAIT_TIMEOUT; }

 protected:
  bool batch() override;
  void go_idle() override;
  void go_busy() override;
};

struct filelist_view_t::load_disp_name_thread_t : loader_t {
  explicit load_disp_name_thread_t(filelist_view_t* view);
  // Waits for the thread before the text manager goes, which the thread renders with.
  ~load_disp_name_thread_t() override;

 protected:
  bool batch() override;
  text_texture_mgr_t texts;
};

// Runs `fn` on every entry from several pool threads at once, each claiming the next entry from the end,
// until none is left; a thread that sees `stop` claims no more (the entries it already claimed finish).
// The information loader's collect and commit passes.
void for_entries_in_parallel(std::vector<info_entry_t>& entries, const std::atomic<bool>& stop,
                             const std::function<void(info_entry_t&)>& fn);
// Stores one loaded information record into its item (full and selection loaders). Under the view lock.
void store_info(filelist_view_t* view, info_entry_t& e);
// The type text the information pass shows: a playlist entry's target's; on the real file system the
// text of "フォルダ" for a folder, else the extension without its dot (empty without one); else the
// shell's type name.
void collect_type_name(path_t* path, path_wstring_t* out);
// Loads the type text alone, or, for an item without times, the whole record from the file system.
void load_info_entry(info_entry_t& e, IShellFolder* folder);
// Posts the re-sort request when every item has its information. Under the view lock.
void check_info_complete(filelist_view_t* view);

}  // namespace g_t
