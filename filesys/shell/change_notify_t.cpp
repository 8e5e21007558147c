// The receiver of shell change notifications: its hidden window and registration, the notifications
// taken from the shell and handed to every receiver in arrival order, and the event records. UI thread.
#include "filesys/shell/change_notify_t.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "core/async/a_sync.h"
#include "core/base/trace.h"
#include "core/base/window_class.h"
#include "core/clients/sandbox.h"
#include "core/settings/config_params.h"
#include "filesys/search/everything_t.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "core/async/message_loop.h"

namespace g_t {

namespace {

constexpr UINT_PTR overlay_timer = 1;
constexpr UINT overlay_delay_ms = 500;
// While a plug-in host is busy the waiting notifications are offered again at this pace, the pace at
// which the pool looks whether a held host is free again.
constexpr UINT_PTR retry_timer = 2;
constexpr UINT retry_delay_ms = 100;

constexpr int watched_sources = SHCNRF_InterruptLevel | SHCNRF_ShellLevel | SHCNRF_NewDelivery;  // 0x8003
constexpr LONG watched_events = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE | SHCNE_MKDIR | SHCNE_RMDIR |
                                SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_DRIVEREMOVED | SHCNE_DRIVEADD |
                                SHCNE_UPDATEDIR | SHCNE_UPDATEITEM | SHCNE_RENAMEFOLDER;  // 0x231FF

constexpr UINT path_buffer = 32768;  // the longest path the system knows

// Whether a path text that may have been cut at MAX_PATH still ends with the list's last item: some
// shells cut long paths silently, and a cut path names another item.
bool ends_with_last_item(const ITEMIDLIST* list, const wchar_t* text, size_t n) {
  if (n < MAX_PATH - 1) return true;
  PWSTR name = nullptr;
  if (FAILED(::SHGetNameFromIDList(list, SIGDN_PARENTRELATIVEPARSING, &name)) || !name) return false;
  std::wstring last(name);
  ::CoTaskMemFree(name);
  if (!last.empty() && last.back() == L'\\') last.pop_back();
  if (last.empty() || last.size() > n) return false;
  const wchar_t* tail = text + n - last.size();
  return _wcsnicmp(tail, last.c_str(), last.size()) == 0 && (tail == text || tail[-1] == L'\\');
}

// The list's file-system path without a trailing backslash; empty when it has none or when it does not
// fit the event's text.
void path_of(const ITEMIDLIST* list, wchar_t (&out)[change_notify_t::path_capacity]) {
  out[0] = 0;
  if (!list) return;
  std::wstring text(path_buffer, L'\0');
  if (!::SHGetPathFromIDListEx(list, text.data(), path_buffer, GPFIDL_DEFAULT)) return;
  size_t n = wcslen(text.c_str());
  if (n && text[n - 1] == L'\\') --n;
  if (n >= change_notify_t::path_capacity || !ends_with_last_item(list, text.c_str(), n)) return;
  std::memcpy(out, text.data(), n * sizeof(wchar_t));
  out[n] = 0;
}

}  // namespace

change_notify_t* change_notify_t::inst() {
  static change_notify_t notify(sandbox_t::inst());
  return &notify;
}

change_notify_t::change_notify_t(sandbox_t* hosts) : hosts_(hosts) {
  TRACE_ENTER();
  register_plain_window_class(L"change_notify_t_front");
  TRACE(front_wnd.reset( ::CreateWindow( L"change_notify_t_front", L"", WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr, ::GetModuleHandle( nullptr ), nullptr ) ));
  ::SetWindowSubclass(front_wnd.get(), subclass_proc, 1, reinterpret_cast<DWORD_PTR>(this));
  ITEMIDLIST desktop = {};
  SHChangeNotifyEntry entry = {&desktop, TRUE};
  registration = ::SHChangeNotifyRegister(front_wnd.get(), watched_sources, watched_events, notify_message, 1, &entry);
}

change_notify_t::~change_notify_t() {
  TRACE_ENTER();
  if (registration) ::SHChangeNotifyDeregister(registration);
  ::RemoveWindowSubclass(front_wnd.get(), subclass_proc, 1);
  front_wnd.reset();
}

LRESULT CALLBACK change_notify_t::subclass_proc(HWND, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR self) {
  return call_for_loop([&] { return reinterpret_cast<change_notify_t*>(self)->on_front_message(msg, wp, lp); });
}

LRESULT change_notify_t::on_front_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == notify_message) {
    retrieve(wparam, lparam);
    a_sync(exclusive_kind, true) << [this] { deliver_pending(); };
  } else if (message == WM_TIMER && wparam == retry_timer) {
    ::KillTimer(front_wnd.get(), retry_timer);
    a_sync(exclusive_kind, true) << [this] { deliver_pending(); };
  } else if (message == WM_TIMER && wparam == overlay_timer) {
    ::KillTimer(front_wnd.get(), overlay_timer);
    a_sync(exclusive_kind, true) << [this] { overlay_pass(); };
  }
  return ::DefSubclassProc(front_wnd.get(), message, wparam, lparam);
}

void change_notify_t::retrieve(WPARAM wparam, LPARAM lparam) {
  PIDLIST_ABSOLUTE* lists = nullptr;
  LONG event = 0;
  HANDLE lock = ::SHChangeNotification_Lock(reinterpret_cast<HANDLE>(wparam), static_cast<DWORD>(lparam), &lists, &event);
  if (!lock) return;
  ++retrieved_count;
  // The shell's lock is given back at once: the receivers may have to wait for busy plug-in hosts.
  pending_t p;
  p.event = event & ~SHCNE_INTERRUPT;
  p.idl1.reset(clone_idlist(lists ? lists[0] : nullptr));
  p.idl2.reset(clone_idlist(lists ? lists[1] : nullptr));
  ::SHChangeNotification_Unlock(lock);
  ++released_count;

  if (!config_params_t::inst()->change_notify) return;
  if ((p.event == SHCNE_UPDATEITEM || p.event == SHCNE_UPDATEDIR) && !is_empty_idlist(p.idl1.get()))
    ::SetTimer(front_wnd.get(), overlay_timer, overlay_delay_ms, nullptr);
  pending_.push_back(std::move(p));
}

void change_notify_t::deliver_pending() {
  // A delivery already running (a receiver pumped messages) takes the new notifications in turn.
  if (delivering_ || pending_.empty()) return;
  if (hosts_ && !hosts_->hold_for_shell_change()) {
    ::SetTimer(front_wnd.get(), retry_timer, retry_delay_ms, nullptr);
    return;
  }
  struct end_t {
    change_notify_t* self;
    ~end_t() {
      self->delivering_ = false;
      if (self->hosts_) self->hosts_->end_shell_change_hold();
      // A receiver that failed leaves the rest for the next turn.
      if (!self->pending_.empty()) ::SetTimer(self->front_wnd.get(), retry_timer, retry_delay_ms, nullptr);
    }
  } end{this};
  delivering_ = true;
  everything_t::suspend_t searches;
  while (!pending_.empty()) {
    pending_t p = std::move(pending_.front());
    pending_.pop_front();
    deliver(p);
  }
}

void change_notify_t::deliver(const pending_t& p) {
  cn_event_t ev;
  make_event(ev, p.event, p.idl1.get(), p.idl2.get());
  struct free_t {
    cn_event_t& ev;
    ~free_t() { free_event(ev); }
  } free_copies{ev};

  filesys_t::inst()->on_shell_change(&ev);
  view_links_t::shell_change_t& to = view_links_t::inst().shell_change;
  if (to.viewer_bookmarks) to.viewer_bookmarks(&ev);
  if (to.settings_profiles) to.settings_profiles(&ev);
  for_each_window_in_use([&] {
    if (to.filelist) to.filelist(&ev);
    for (int side = 0; side < side_count; ++side)
      if (to.tree) to.tree(side, &ev);
    for (int side = 0; side < side_count; ++side)
      if (to.address) to.address(side, &ev);
    if (to.viewer) to.viewer(&ev);
  });
  if (to.pins) to.pins(&ev);
}

void change_notify_t::make_event(cn_event_t& out, LONG event, const ITEMIDLIST* idl1, const ITEMIDLIST* idl2) {
  std::memset(&out, 0, sizeof out);
  out.event = event;
  filesys_t* fs = filesys_t::inst();
  out.idl1 = fs->normalize_notify_idl(idl1);
  out.idl2 = fs->normalize_notify_idl(idl2);
  path_of(idl1, out.path1);
  path_of(idl2, out.path2);
  if (out.path1[0]) {
    out.depth = 1;
    for (const wchar_t* c = out.path1; *c; ++c)
      if (*c == L'\\') ++out.depth;
  }
}

void change_notify_t::free_event(cn_event_t& ev) {
  free_idlist(ev.idl1);
  free_idlist(ev.idl2);
  ev.idl1 = ev.idl2 = nullptr;
}

}  // namespace g_t
