// The playlist view's icon loader threads: the shared loop (wake, choose a batch under the locks, load
// with none held, store under the locks) and what each of the three loads. Constructors and destructors
// run on the UI thread; `main` on the thread itself.
#include "panes/playlist/playlist_icon_threads.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <process.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <exception>
#include <vector>

#include "core/async/posted_timer.h"
#include "core/async/wid_scope.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/trace.h"
#include "filesys/filesys_t.h"
#include "core/threads/com_wait.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

// Fills in the icons and overlay indices of the playlist rows in the background. The three thread
// classes run the same run_loop, each with its own kind object that picks the rows, does the slow
// shell work and writes the result. A pass starts when the thread's event is set and takes batch
// after batch until the walk yields no more rows; the pass record in the view remembers how far
// the walk has come. The locks are dropped between choosing and storing, so a batch entry carries
// its own node reference and path copy. Stopping clears running, sets cancel, wakes the thread and
// waits for it to end.
std::function<bool(const char* thread, pl_item_t* node, int size)> playlist_icon_load_hook;

namespace {

// One node of a batch with a copy of its target and the results for it.
struct entry_t {
  pl_item_t* node;  // one reference
  path_t path;
  HICON icon = nullptr;
  int index = -1;
};

// The per-thread state of a pass: the cached parent folder of the icons thread, the kept overlay folder.
struct shell_cache_t {
  std::wstring parent_text;
  com_ptr_t<IShellFolder> folder;
  path_t overlay_path;
  bool overlay_bound = false;
  com_ptr_t<IShellFolder> overlay_folder;
  com_ptr_t<IShellIconOverlay> overlay;
};

bool is_own_icon_ext(const wchar_t* ext) {
  return ::lstrcmpiW(ext, L".exe") == 0 || ::lstrcmpiW(ext, L".lnk") == 0 || ::lstrcmpiW(ext, L".ico") == 0;
}

// The loop shared by the three threads. `kind` gives the timer, the record, the bound, the batch size,
// which rows qualify, the work per batch and how a result is stored or dropped.
template <typename kind_t>
void run_loop(playlist_view_t* view, std::atomic<uint8_t>& running, std::atomic<uint8_t>& cancel, HANDLE event,
              kind_t& kind) {
  wid_scope_t scope(view->wid);
  const HRESULT co = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE);
  // OleInitialize needs an apartment-threaded thread; undo only what succeeded.
  const HRESULT ole = ::OleInitialize(nullptr);
  ::InitCommonControls();
  std::vector<entry_t> batch;
  batch.reserve(static_cast<size_t>(kind.batch_size));
  filesys_t* fs = filesys_t::inst();
  HWND window = view->hwnd();
  while (running.load()) {
    // The window's thread arms and kills the repaint timer: a timer set here would never fire.
    post_timer(window, kind.timer, 0);
    ::InvalidateRect(window, nullptr, TRUE);
    ::WaitForSingleObject(event, INFINITE);
    post_timer(window, kind.timer, 200);
    // The destructor also sets the event, so a wake can mean "end" and running has to be read
    // again before any work.
    if (!running.load()) break;
    for (;;) {
      batch.clear();
      {
        // Both locked sections take the view's lock before the file system's; the opposite order
        // in one of them could deadlock two threads.
        lock_t l(view->lock);
        lock_t fs_lock(fs->cs);
        const int n = view->rows_size();
        playlist_view_t::icon_pass_t& pass = kind.pass(view);
        const int c = pass.start;
        if (n > 0 && !cancel.load()) {
          // 2 * n steps reach every row from any start row within the list. The limit of a bounded
          // kind counts steps, not rows: with c = 0 and a limit of 10, the odd steps fall before
          // the list and only rows 0 to 4 are looked at.
          while (pass.step < 2 * n && !(kind.bounded && pass.step >= view->icon_pass_limit)) {
            const int k = pass.step;
            // Even steps go down from the start row and odd steps go up: with c = 10, steps 0, 1,
            // 2, 3, 4 give rows 10, 9, 11, 8, 12. Positions outside the list are skipped below.
            const int i = k % 2 == 0 ? c + k / 2 : c - k / 2 - 1;
            // Advanced before the row is tested, so the next batch resumes behind the last row
            // taken and a row whose load fails is not tried again in the same walk.
            ++pass.step;
            if (i >= 0 && i < n) {
              pl_item_t* node = view->rows[static_cast<size_t>(i)];
              if (node->is_path_assign && kind.qualifies(view, node)) {
                // The reference keeps the node alive while the locks are released for the load;
                // both branches after the work give it back.
                node->ref_count.fetch_add(1);
                batch.push_back(entry_t{node, node->path});
                if (static_cast<int>(batch.size()) >= kind.batch_size) break;
              }
            }
            if (cancel.load()) break;
          }
        }
      }
      // No row qualified, the list is empty or the pass was cancelled: go back to sleep.
      if (batch.empty()) break;
      kind.work(view, batch, cancel);
      if (!cancel.load()) {
        lock_t l(view->lock);
        lock_t fs_lock(fs->cs);
        for (entry_t& e : batch) {
          kind.store(view, e);
          e.node->release();
        }
      } else {
        // A cancelled batch is not stored, so icons already loaded still belong to the entries and
        // would leak if they were not destroyed here.
        for (entry_t& e : batch) {
          if (e.icon) ::DestroyIcon(e.icon);
          e.node->release();
        }
      }
      batch.clear();
      if (cancel.load()) break;
    }
  }
  // The kind object lives in main and outlives this function, so its COM pointers must be dropped
  // here; its own destructor would release them only after COM was shut down.
  kind.cache = shell_cache_t();
  leave_thread();  // the shell objects this thread made go before it leaves COM
  if (SUCCEEDED(ole)) ::OleUninitialize();
  if (SUCCEEDED(co)) ::CoUninitialize();
}

// Looks up the shared image-list index of every row that has none. A failed lookup stores -1
// again, so the row still qualifies for a later walk.
struct fast_kind_t {
  UINT_PTR timer = playlist_view_t::fast_timer;
  bool bounded = false;
  int batch_size = 32;
  shell_cache_t cache;
  playlist_view_t::icon_pass_t& pass(playlist_view_t* v) { return v->fast_pass; }
  bool qualifies(playlist_view_t*, pl_item_t* node) { return node->shared_icon_idx < 0; }
  void work(playlist_view_t*, std::vector<entry_t>& batch, std::atomic<uint8_t>& cancel) {
    for (entry_t& e : batch) {
      if (cancel.load()) return;
      const bool load = !playlist_icon_load_hook || playlist_icon_load_hook("fast", e.node, 0);
      e.index = load ? filesys_t::inst()->load_icon_idx_fast(&e.path) : -1;
    }
  }
  void store(playlist_view_t*, entry_t& e) { e.node->shared_icon_idx = e.index; }
};

// Loads this window's own icons. A row qualifies while it is not marked as having none, its icon
// was not stored for the present text height and it has no image index; a changed text height
// therefore makes rows with an icon handle load again.
struct icons_kind_t {
  UINT_PTR timer = playlist_view_t::icons_timer;
  bool bounded = true;
  int batch_size = 32;
  shell_cache_t cache;
  playlist_view_t::icon_pass_t& pass(playlist_view_t* v) { return v->icons_pass; }
  bool qualifies(playlist_view_t* v, pl_item_t* node) {
    const pl_item_t::window_view_t& w = node->view[v->wid];
    return !w.is_no_icon && w.icon_size != v->text_height && w.img_idx < 0;
  }
  void work(playlist_view_t* v, std::vector<entry_t>& batch, std::atomic<uint8_t>& cancel) {
    filesys_t* fs = filesys_t::inst();
    // A row whose parent text equals the initial cache text passes the comparison below without
    // binding, so the folder for that case has to be bound beforehand.
    if (!cache.folder && cache.parent_text.empty()) {
      path_t empty;
      cache.folder = fs->bind_sf_real(&empty);
    }
    for (entry_t& e : batch) {
      if (cancel.load()) return;
      if (!e.path.is_folder()) {
        const std::wstring name = filesys_t::get_filename(&e.path);
        // For example, "a.txt" is marked and no longer qualifies, while "a.EXE" goes on, because
        // the comparison ignores case.
        if (!is_own_icon_ext(::PathFindExtensionW(name.c_str()))) {
          // A single byte that only this thread writes for its window.
          e.node->view[v->wid].is_no_icon = 1;
          continue;
        }
      }
      const std::wstring parent = filesys_t::get_parent_path(e.path.path.c_str());
      // Neighbouring rows often share a parent, so the bound folder is kept until the parent text
      // changes. Text and folder must be replaced together.
      if (::lstrcmpiW(parent.c_str(), cache.parent_text.c_str()) != 0) {
        cache.folder.reset();
        cache.parent_text = parent;
        const ITEMIDLIST* child = nullptr;
        cache.folder = fs->bind_parent_sf_real(&e.path, &child);
      }
      // Halves the size until an icon or an index is found, or the size falls below 16: a text
      // height of 40 tries 40 and 20 and stops at 10.
      for (int s = v->text_height; !e.icon; s /= 2) {
        if (e.index >= 0 || s < 16) break;
        const bool load = !playlist_icon_load_hook || playlist_icon_load_hook("icons", e.node, s);
        // The hook can hold the load up for long, so cancel is read again before the shell is
        // called.
        if (cancel.load()) return;
        if (load) fs->load_icon(cache.folder.get(), &e.path, s, &e.icon, &e.index);
      }
    }
  }
  void store(playlist_view_t* v, entry_t& e) {
    pl_item_t::window_view_t& w = e.node->view[v->wid];
    if (e.icon) {
      // The view's slot owns its icon handle: the old one is destroyed, and the entry's handle
      // moves over and is cleared there.
      if (w.icon) ::DestroyIcon(w.icon);
      w.icon = e.icon;
      w.icon_size = v->text_height;
      e.icon = nullptr;
    }
    w.img_idx = e.index;
  }
};

// Asks for overlay indices, two rows per batch so that results of slow shell calls are stored
// early. Storing marks the row done even when no overlay was found, so it is not asked again while
// the mark stands.
struct overlay_kind_t {
  UINT_PTR timer = playlist_view_t::overlay_timer;
  bool bounded = true;
  int batch_size = 2;
  shell_cache_t cache;
  playlist_view_t::icon_pass_t& pass(playlist_view_t* v) { return v->overlay_pass; }
  bool qualifies(playlist_view_t*, pl_item_t* node) { return !node->is_overlay_done; }
  void work(playlist_view_t*, std::vector<entry_t>& batch, std::atomic<uint8_t>& cancel) {
    filesys_t* fs = filesys_t::inst();
    // Done once per thread: it binds the folder for the initial overlay_path, since an item equal
    // to that path skips the rebinding below.
    if (!cache.overlay_bound) {
      cache.overlay_bound = true;
      const ITEMIDLIST* child = nullptr;
      cache.overlay_folder = fs->bind_parent_sf_real(&cache.overlay_path, &child);
      if (cache.overlay_folder) cache.overlay_folder->QueryInterface(IID_IShellIconOverlay, cache.overlay.put_void());
    }
    for (entry_t& e : batch) {
      if (cancel.load()) return;
      e.index = 0;
      if (!e.path.is_same_idl(cache.overlay_path)) {
        const ITEMIDLIST* child = nullptr;
        com_ptr_t<IShellFolder> folder = fs->bind_parent_sf_real(&e.path, &child);
        // Released before the new query, so a folder without the overlay interface leaves null
        // here and the row gets index 0 instead of being asked of the previous folder.
        cache.overlay.reset();
        cache.overlay_folder = folder;
        if (folder) folder->QueryInterface(IID_IShellIconOverlay, cache.overlay.put_void());
        cache.overlay_path = e.path;
      }
      if (cache.overlay && e.path.get_idl()) {
        int index = 0;
        // The interface belongs to the parent folder and takes an ID relative to it, hence only
        // the last ID of the full list. That pointer lies inside the path's own list and is not
        // freed.
        cache.overlay->GetOverlayIndex(::ILFindLastID(e.path.get_idl()), &index);
        e.index = index;
      }
    }
  }
  void store(playlist_view_t*, entry_t& e) {
    e.node->is_overlay_done = 1;
    e.node->overlay_idx = e.index < 0 ? 0 : e.index;
  }
};

template <typename thread_t>
void start(thread_t* self, unsigned(__stdcall* proc)(void*), bool below_normal) {
  // Made before the thread, which waits on it. It resets itself and starts unset: the thread
  // sleeps until the first wake, and a wake during a pass is kept and starts another one.
  self->event_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!self->event_.get()) trace_fail(__PRETTY_FUNCTION__, "event_.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) )");
  self->handle.reset(reinterpret_cast<HANDLE>(
      ::_beginthreadex(nullptr, system_call_stack, proc, self, stack_reservation, &self->id)));
  if (!self->handle.get())
    trace_fail(__PRETTY_FUNCTION__,
               "handle.reset( (HANDLE)::_beginthreadex( nullptr, system_call_stack, proc, this, stack_reservation, (unsigned *)&id ) )");
  if (below_normal) ::SetThreadPriority(self->handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
}

template <typename thread_t>
void stop(thread_t* self) {
  // running goes first, so a loop that leaves its pass because of cancel already sees running as 0
  // and does not go back to sleep.
  self->running = 0;
  self->cancel = 1;
  ::SetEvent(self->event_.get());
  // The thread may sit in a call into the UI thread's apartment (a shell handler living there).
  wait_dispatching_com(self->handle.get(), INFINITE);
  // Closed only after the wait, because the thread uses the event until it ends.
  self->event_.reset();
  self->handle.reset();
}

template <typename thread_t>
unsigned run_proc(void* arg) {
  auto* self = static_cast<thread_t*>(arg);
  // An exception leaving a thread's entry function would end the whole process. Caught here, it
  // ends just this thread, which has_ended then reports.
  try {
    self->main();
  } catch (const std::exception& e) {
    ::MessageBoxA(nullptr, e.what(), "runtime error", MB_OK);
  }
  return 0;
}

}  // namespace

// Defines the members of one thread class. has_ended polls with a zero timeout, where WAIT_TIMEOUT
// means the thread is still running. The kind object is a local of main, so its cache is used by
// that thread alone.
#define VELKIN_PLAYLIST_ICON_THREAD_BODY(name, kind, below_normal)                                       \
  playlist_view_t::name::name(playlist_view_t* view) : view(view) { start(this, proc, below_normal); } \
  playlist_view_t::name::~name() { stop(this); }                                                      \
  bool playlist_view_t::name::has_ended() const {                                                     \
    return ::WaitForSingleObject(handle.get(), 0) != WAIT_TIMEOUT;                                    \
  }                                                                                                   \
  unsigned __stdcall playlist_view_t::name::proc(void* self) { return run_proc<name>(self); }         \
  void playlist_view_t::name::main() {                                                                \
    kind k;                                                                                           \
    run_loop(view, running, cancel, event_.get(), k);                                                 \
  }

// Only the fast thread keeps normal priority; the other two run below it.
VELKIN_PLAYLIST_ICON_THREAD_BODY(load_icons_fast_thread_t, fast_kind_t, false)
VELKIN_PLAYLIST_ICON_THREAD_BODY(load_icons_thread_t, icons_kind_t, true)
VELKIN_PLAYLIST_ICON_THREAD_BODY(load_icons_overlay_thread_t, overlay_kind_t, true)

void playlist_view_t::restart_dead_icon_threads() {
  // The view's window lays out its rows before the threads are made.
  if (!load_icons_fast_thread) return;
  // The new thread is made before the old object is destroyed, whose wait returns at once because
  // its thread has ended. The new one sleeps until it is woken.
  if (load_icons_fast_thread->has_ended()) load_icons_fast_thread = std::make_unique<load_icons_fast_thread_t>(this);
  if (load_icons_thread->has_ended()) load_icons_thread = std::make_unique<load_icons_thread_t>(this);
  if (load_icons_overlay_thread->has_ended())
    load_icons_overlay_thread = std::make_unique<load_icons_overlay_thread_t>(this);
}

void playlist_view_t::wake_icon_threads() {
  // The fast thread's pointer stands for all three: the others are used unchecked, so they must
  // exist whenever it does.
  if (!load_icons_fast_thread) return;
  load_icons_fast_thread->wake();
  load_icons_thread->wake();
  load_icons_overlay_thread->wake();
}

}  // namespace g_t
