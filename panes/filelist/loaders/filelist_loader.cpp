// What the file-list loaders share: their loop on their own threads, and on the UI thread their making,
// waking, stopping and ending by the view.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>

#include "core/base/thread_record.h"
#include "core/clients/sandbox.h"
#include "core/settings/config_params.h"
#include "core/threads/work_mgr.h"
#include "panes/filelist/loaders/filelist_loaders.h"
#include "core/threads/thread_leave.h"

namespace g_t {

// Gives the file list's loader threads their common life cycle and the view its controls over
// them. A loader is created asleep, started at the end of its own class's constructor, and then
// alternates between waiting on its event and running batches until a pick finds nothing. The UI
// thread steers it by flags: `suspended` cuts a pass short, `running` ends the thread. The view
// lock joins both sides: loaders pick and store items under it, and the view holds it to detach a
// thumbnail loader.
std::function<bool(const char* loader, const path_t& path, int size)> filelist_load_hook;

int scan_index(bool alternating, int start, int k, bool reverse) {
  // From start 10, steps 0 to 3 give 10, 9, 11, 8. The result may lie outside the list, so the
  // caller checks it; near an end about half the steps miss, hence walks of 2 * n steps.
  if (alternating) return k % 2 == 0 ? start + k / 2 : start - k / 2 - 1;
  return reverse ? start - k : start + k;
}

int icon_size_for(int s) {
  s = std::min(s, 256);
  if (s < 32) return 16;
  // For 100 this goes 32, 64 and stops, as 128 is too big; 300 was capped and ends at 256.
  int size = 32;
  while (size * 2 <= s) size *= 2;
  return size;
}

std::wstring folder_text_of(const wchar_t* path_text) {
  std::wstring text = path_text;
  const size_t cut = text.rfind(L'\\');
  text.resize(cut == std::wstring::npos ? 0 : std::min<size_t>(cut, 511));
  return text;
}

std::wstring folder_cell_text(const path_t& path) {
  if (path.kind >= 3) return folder_text_of(filesys_t::expand_everything_path(path.path.c_str()).c_str());
  return folder_text_of(path.path.c_str());
}

// `wid` and `lock` are copied so that the thread can still use them once `view` is null.
filelist_view_t::loader_t::loader_t(filelist_view_t* view, uint32_t worker_id, bool below_normal, bool background)
    : worker_thread_t(view->work_id),
      view(view),
      worker_id(worker_id),
      wid(view->wid),
      background(background),
      lock(view->lock) {
  if (below_normal) ::SetThreadPriority(handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
}

void filelist_view_t::loader_t::start() { ::ResumeThread(handle.get()); }

void filelist_view_t::loader_t::main() {
  thread_record_t& me = this_thread();
  const int saved_wid = me.wid;
  const bool saved_background = me.is_background;
  me.wid = wid;
  me.work_id = work_id;
  if (background) me.is_background = true;
  const HRESULT co = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE);
  // OleInitialize refuses a multithreaded apartment; only what succeeded is undone.
  const HRESULT ole = ::OleInitialize(nullptr);
  ::InitCommonControls();
  while (running) {
    go_idle();
    busy = false;
    ::WaitForSingleObject(event_.get(), INFINITE);
    // `continue` tests `running` again, so a thumbnail loader that is both suspended and told to
    // end still leaves the loop.
    if (sleeps_while_stopped() && suspended) continue;
    go_busy();
    if (!running) break;
    busy = true;
    // Suspending ends this loop too: `walk` then takes no items, so the pick is empty and the
    // loader goes back to waiting.
    while (running && batch()) {
    }
  }
  busy = false;
  drop_shell_objects();  // a loader stopped mid-batch still holds them
  leave_thread();  // the shell objects this thread made go before it leaves COM
  if (SUCCEEDED(ole)) ::OleUninitialize();
  if (SUCCEEDED(co)) ::CoUninitialize();
  me.is_background = saved_background;
  me.wid = saved_wid;
}

void filelist_view_t::loader_t::go_idle() {
  lock_t hold(lock);
  // A detached thumbnail loader still comes through here on its way out.
  if (!view) return;
  view->eco_timer->kill_timer(worker_id);
  ::InvalidateRect(view->hwnd(), nullptr, TRUE);
}

void filelist_view_t::loader_t::go_busy() {
  lock_t hold(lock);
  if (view) view->eco_timer->set_timer(worker_id);
}

void filelist_view_t::loader_t::report(int index) {
  RECT r = view->get_item_rect(index);
  if (r.right > r.left && r.bottom > r.top) view->eco_timer->invalidate_rect(&r);
}

// --- The view's side

std::vector<filelist_view_t::loader_t*> filelist_view_t::all_loaders() {
  // Null pointers are skipped, so this also works before the loaders are made and after they are
  // ended.
  std::vector<loader_t*> all(load_thumb_threads.begin(), load_thumb_threads.end());
  for (loader_t* l : std::initializer_list<loader_t*>{load_icons_thread, load_icons_fast_thread, load_overlays_thread,
                                                      load_info_thread, load_info_fast_thread,
                                                      load_info_select_thread, load_disp_name_thread})
    if (l) all.push_back(l);
  return all;
}

void filelist_view_t::update_threads_size() {
  // Clamped before the cast, since a negative setting would turn into a huge unsigned count.
  const size_t wanted =
      static_cast<size_t>(std::clamp(config_params_t::inst()->filelist_threads_size, 0, max_thumb_threads));
  // Surplus loaders, the last ones, forget the view at once and are waited for on the pool, so the UI
  // thread never waits for a decode in progress.
  while (load_thumb_threads.size() > wanted) {
    load_thumb_thread_t* surplus = load_thumb_threads.back();
    load_thumb_threads.pop_back();
    surplus->suspended = true;
    surplus->running = false;
    {
      // The idle and busy steps test `view` under this lock, so none of them is halfway through
      // using it when it is cleared.
      lock_t hold(lock);
      surplus->view = nullptr;
    }
    surplus->release();
  }
  while (load_thumb_threads.size() < wanted) load_thumb_threads.push_back(new load_thumb_thread_t(this));
}

// Overwrites the pointers without deleting anything, so an earlier set must have gone through
// `end_loaders` first.
void filelist_view_t::make_loaders() {
  update_threads_size();
  load_icons_thread = new load_icons_thread_t(this);
  load_icons_fast_thread = new load_icons_fast_thread_t(this);
  load_overlays_thread = new load_overlays_thread_t(this);
  load_info_thread = new load_info_thread_t(this);
  load_info_fast_thread = new load_info_fast_thread_t(this);
  load_info_select_thread = new load_info_select_thread_t(this);
  load_disp_name_thread = new load_disp_name_thread_t(this);
}

void filelist_view_t::end_loaders() {
  // All are flagged before any is released, so they wind down side by side.
  for (load_thumb_thread_t* t : load_thumb_threads) {
    t->suspended = true;
    t->running = false;
  }
  work_mgr_t::inst().inc_seq(work_id);
  for (load_thumb_thread_t* t : load_thumb_threads) {
    // Both names mean the same section, copied from the view at construction; a critical section
    // may be entered again by the thread that owns it.
    lock_t own(t->lock);
    lock_t hold(lock);
    t->view = nullptr;
    t->release();
  }
  load_thumb_threads.clear();
  // Must run without the view lock: the loader needs it to finish its batch and idle step, so
  // waiting while holding it would deadlock.
  auto end = [](auto*& loader) {
    delete loader;  // waits for its thread
    loader = nullptr;
  };
  end(load_icons_thread);
  end(load_icons_fast_thread);
  end(load_overlays_thread);
  end(load_info_thread);
  end(load_info_fast_thread);
  end(load_info_select_thread);
  end(load_disp_name_thread);
}

void filelist_view_t::suspend_worker_thread() {
  // Store passes test `suspended` under this lock, so a pass is either finished before the flags
  // change or sees them.
  lock_t hold(lock);
  for (loader_t* l : all_loaders())
    if (l != load_info_select_thread) l->suspended = true;
  work_mgr_t::inst().inc_seq(work_id);
  sandbox_t::inst()->terminate_processes(work_id, false);
}

void filelist_view_t::resume_worker_thread() {
  if (mw && mw->get_layout() > 1) return;  // the file list is not shown in the other layouts
  {
    lock_t hold(lock);
    for (loader_t* l : all_loaders()) {
      l->update_seq();
      const bool thumbs = std::find(load_thumb_threads.begin(), load_thumb_threads.end(), l) != load_thumb_threads.end();
      // Below 64 the thumbnail loaders stay stopped: at 48 only the other kinds resume.
      if (!thumbs || thumb_size >= 64) l->suspended = false;
    }
  }
  update_scroll_pos();
}

void filelist_view_t::wake_loaders() {
  for (loader_t* l : all_loaders()) {
    const bool thumbs = std::find(load_thumb_threads.begin(), load_thumb_threads.end(), l) != load_thumb_threads.end();
    // The selection loader is woken by `start_load_info_select` instead.
    if (l == load_info_select_thread || (thumbs && thumb_size < 64)) continue;
    ::SetEvent(l->event_.get());
  }
}

// Takes no lock itself, although `walk` advances these same positions under the view lock. Items
// already loaded are passed over again by the picks, so a restart mostly costs steps.
void filelist_view_t::restart_scans(int32_t start) {
  for (scan_t* s : {&thumb_scan, &icons_scan, &icons_fast_scan, &info_scan, &info_fast_scan, &disp_name_scan,
                    &overlays_scan})
    *s = scan_t{start, 0};
}

void filelist_view_t::free_retired_icons() {
  // Declared outside the locked block so that the icons are destroyed after the lock is dropped,
  // on the calling thread.
  std::vector<std::unique_ptr<icon_t>> retired;
  {
    lock_t hold(lock);
    retired.swap(retired_icons);
  }
}

void filelist_view_t::start_load_info_select() {
  if (!load_info_select_thread) return;
  // An ended thread can't be woken, so it is replaced; deleting it doesn't block, as there is
  // nothing left to wait for.
  if (load_info_select_thread->has_ended()) {
    delete load_info_select_thread;
    load_info_select_thread = new load_info_select_thread_t(this);
  }
  ::SetEvent(load_info_select_thread->event_.get());
}

}  // namespace g_t
