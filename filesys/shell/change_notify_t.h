// The one receiver of the shell's change notifications: the hidden window "change_notify_t_front"
// registered for every change anywhere in the shell namespace, the event record handed to everything
// that shows or stores paths, and the overlay reload pass that follows item updates. UI thread.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <deque>

#include "core/base/handles.h"
#include "core/base/idlist.h"

namespace g_t {

class sandbox_t;

class change_notify_t {
 public:
  static constexpr UINT notify_message = WM_APP + 113;  // 0x8071
  static constexpr int path_capacity = 512;

  // One notification as the receivers see it; built on the stack, nobody keeps it.
  struct cn_event_t {
    int32_t event;  // the SHCNE code
    // The items as private copies of their absolute lists without the desktop's own item; null when
    // the notification has none or names the desktop.
    ITEMIDLIST* idl1;
    ITEMIDLIST* idl2;  // the new item of a rename
    // File-system paths without a trailing backslash; empty when the item has none or when it does
    // not fit (receivers then use the lists: a cut path would name another item).
    wchar_t path1[path_capacity];
    wchar_t path2[path_capacity];
    uint32_t depth;  // components of path1: its backslashes + 1, 0 when it is empty
  };

  // The process's receiver over the program's plug-in host pool, built on first use.
  static change_notify_t* inst();
  // A receiver whose notifications wait while a host of `hosts` is busy (tests give a pool of their
  // own; null: no pool to wait for).
  explicit change_notify_t(sandbox_t* hosts);
  ~change_notify_t();
  change_notify_t(const change_notify_t&) = delete;
  change_notify_t& operator=(const change_notify_t&) = delete;

  // The hidden window's subclass procedure.
  LRESULT on_front_message(UINT message, WPARAM wparam, LPARAM lparam);

  // Fills `out` (zero-filled first) from a notification's code and lists; the lists are copied.
  static void make_event(cn_event_t& out, LONG event, const ITEMIDLIST* idl1, const ITEMIDLIST* idl2);
  // Frees the event's copies of the lists.
  static void free_event(cn_event_t& ev);

  window_t front_wnd;
  ULONG registration = 0;
  // Notifications taken from the shell and released to it; a test reads them.
  uint32_t retrieved_count = 0;
  uint32_t released_count = 0;

 private:
  // A notification taken from the shell, waiting for every plug-in host to be free.
  struct pending_t {
    LONG event = 0;
    idlist_ptr_t idl1, idl2;  // absolute copies
  };

  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  // Takes the notification from the shell, keeps a copy and gives the shell's lock back at once.
  void retrieve(WPARAM wparam, LPARAM lparam);
  // Hands the waiting notifications to the receivers in arrival order once no host is busy; until
  // then the retry timer asks again.
  void deliver_pending();
  void deliver(const pending_t& p);
  void overlay_pass();

  sandbox_t* hosts_;
  std::deque<pending_t> pending_;  // in arrival order
  bool delivering_ = false;
};

}  // namespace g_t
