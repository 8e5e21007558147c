// The pattern shared by the icon loader threads of the folder tree, the address pop-up and the address
// bar. A thread sleeps on its event; a wake starts a round of passes that ends when a pass finds nothing
// to do. A job type says what a pass collects (under the program-wide lock), computes (without it) and
// stores (under it again). Threads never send messages or draw: a thread with a timer posts
// `icon_timer_message` to its owner, whose UI thread arms or kills the 200 ms repaint timer.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>
#include <process.h>
#include <shlobj.h>

#include <atomic>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"
#include "core/threads/com_wait.h"
#include "filesys/paths/path_t.h"
#include "core/threads/stack_reserve.h"
#include "core/threads/thread_leave.h"

namespace g_t {

// Posted by an icon thread to its owner: wParam the timer id, lParam 1 to arm it, 0 to kill it.
constexpr UINT icon_timer_message = WM_APP + 116;
constexpr UINT icon_timer_ms = 200;

// The row that step `step` of a scan around `centre` visits: the centre, one above, one below, two
// above, two below, ...
inline int scan_row(int centre, int step) { return step % 2 == 0 ? centre + step / 2 : centre - step / 2 - 1; }

// The owner's side of `icon_timer_message`: arms or kills the timer (a kill also repaints). False for
// any other message.
bool on_icon_timer_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Called on a thread before each load ("fast", "icon" or "overlay") of a path; tests watch the order
// or hold a thread inside a load here.
extern std::function<void(const char* kind, const path_t& path)> icon_load_hook;
// When set, binds an item's parent folder in place of the shell (tests give the threads folders of
// their own); `child` receives the item's id in it.
extern std::function<com_ptr_t<IShellFolder>(path_t& path, const ITEMIDLIST** child)> icon_bind_hook;

// The shell folder a thread bound last, kept while the next item has the same identifier list.
class icon_binding_t {
 public:
  // A round starts with the desktop bound.
  void start_round();
  void end_round();
  // The parent folder of `path` (null when none can be bound) and the item's id in it.
  IShellFolder* bind(path_t& path, const ITEMIDLIST** child);
  // The bound folder's overlay interface; null when it has none.
  IShellIconOverlay* overlay();

 private:
  path_t last_;
  bool has_last_ = false;
  const ITEMIDLIST* child_ = nullptr;
  com_ptr_t<IShellFolder> folder_;
  com_ptr_t<IShellIconOverlay> overlay_;
  bool overlay_asked_ = false;
};

// The overlay value of an item (0 when its folder answers nothing).
int get_overlay_index(IShellIconOverlay* overlay, const ITEMIDLIST* child);
// Whether a plain file with this name shows an icon of its own rather than its type's.
bool has_own_icon(const wchar_t* file_name);

// One icon thread running `job_t`, which provides:
//   int wid() const; HWND window() const;
//   static constexpr UINT_PTR timer (0: none); static constexpr bool below_normal;
//   bool pass(icon_binding_t& binding, const std::atomic<bool>& abort): one pass, false when it found
//   nothing to do.
template <class job_t>
class icon_thread_t {
 public:
  template <class... args_t>
  explicit icon_thread_t(args_t&&... args) : job(std::forward<args_t>(args)...) {
    if (!event_.reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr)))
      trace_fail(__PRETTY_FUNCTION__, "event_.reset( ::CreateEvent( nullptr, FALSE, FALSE, nullptr ) )");
    if (!handle.reset(
            reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, system_call_stack, proc, this, stack_reservation, &id))))
      trace_fail(__PRETTY_FUNCTION__,
                 "handle.reset( (HANDLE)::_beginthreadex( nullptr, system_call_stack, proc, this, stack_reservation, (unsigned *)&id ) )");
    if (job_t::below_normal) ::SetThreadPriority(handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
  }
  ~icon_thread_t() {
    running = false;
    ::SetEvent(event_.get());
    // A thread inside a shell call finishes it first: the owner frees nothing it reads before this. The
    // call may be into a handler of this thread's apartment, served only while this thread waits.
    wait_dispatching_com(handle.get(), INFINITE);
    event_.reset();
    handle.reset();
  }
  icon_thread_t(const icon_thread_t&) = delete;
  icon_thread_t& operator=(const icon_thread_t&) = delete;

  void wake() { ::SetEvent(event_.get()); }

  job_t job;
  handle_t handle;
  handle_t event_;
  unsigned id = 0;
  std::atomic<bool> running{true};
  std::atomic<bool> abort{false};
  // Waiting for a wake (tests wait for a thread to go quiet by it).
  std::atomic<bool> idle{false};

 private:
  static unsigned __stdcall proc(void* self) {
    try {
      static_cast<icon_thread_t*>(self)->main();
    } catch (const std::exception& e) {
      ::MessageBoxA(nullptr, e.what(), "runtime error", MB_OK);
    }
    return 0;
  }
  void post_timer(bool arm) {
    if (job_t::timer) ::PostMessageW(job.window(), icon_timer_message, job_t::timer, arm ? 1 : 0);
  }
  void main() {
    wid_scope_t scope(job.wid());
    background_scope_t background;
    // A plug-in host used for the shell's thumbnails of these items keeps its idle priority.
    if (job_t::below_normal) g_is_background = true;
    const HRESULT co = ::CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE);
    const HRESULT ole = ::OleInitialize(nullptr);
    ::InitCommonControls();
    icon_binding_t binding;
    while (running.load()) {
      post_timer(false);
      idle = true;
      ::WaitForSingleObject(event_.get(), INFINITE);
      idle = false;
      if (!running.load()) break;
      post_timer(true);
      binding.start_round();
      while (running.load() && job.pass(binding, abort)) {
      }
      binding.end_round();
    }
    leave_thread();  // the shell objects this thread made go before it leaves COM
    if (SUCCEEDED(ole)) ::OleUninitialize();
    if (SUCCEEDED(co)) ::CoUninitialize();
  }
};

// A pass over a batch: `collect` fills the batch under the lock (each item gaining a reference),
// `compute` runs on each entry without it, `store` puts each result in place under it and drops the
// reference. False when nothing was collected.
template <class entry_t, class collect_t, class compute_t, class store_t>
bool run_batch(std::vector<entry_t>& batch, collect_t collect, compute_t compute, store_t store) {
  batch.clear();
  {
    lock_t hold(cs_t::inst());
    collect(batch);
  }
  if (batch.empty()) return false;
  for (entry_t& e : batch) compute(e);
  lock_t hold(cs_t::inst());
  for (entry_t& e : batch) store(e);
  batch.clear();
  return true;
}

}  // namespace g_t
