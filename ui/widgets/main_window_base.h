// What the toolkit reads of the main window its widgets work for, so that the toolkit needs none of the
// programs' own main-window code. UI thread.
#pragma once
#include <windows.h>

#include "core/base/thread_record.h"

namespace g_t {

// Each program's main window derives from this and answers:
// - get_handle: its top-level frame. Tooltips hand the frame's active caption back to it; menus are owned
//   windows of it, and the commands chosen in a menu bar's menus are posted to it.
// - get_id: its index 0..15, set as g_wid while one of its toolkit windows handles a message (a program
//   without a window list answers MAX_WINDOW).
// - get_dpi: the effective DPI of its metrics.
// - get_popup_handle / set_popup_locked: its fly-out host, if it has one. The host's window counts as the
//   main window when the menu bar takes the Alt key, and a running menu-bar selection holds its `locked`
//   flag so that the fly-out stays open under the bar's menus. Without a host: null, and nothing to lock.
// Shadows and tooltips are shared per main window: they compare these objects by address, so a main
// window keeps its address for its whole life and calls shadow_window_t::destroy_all when it ends.
class main_window_base_t {
 public:
  virtual HWND get_handle() const = 0;
  virtual int get_id() const = 0;
  virtual int get_dpi() const = 0;
  virtual HWND get_popup_handle() const { return nullptr; }
  virtual void set_popup_locked(bool) {}
  // Shows `window`, an owned pop-up, without activation when the main window's construction ends.
  virtual void add_shown_popup(HWND) {}

 protected:
  ~main_window_base_t() = default;
};

// The window index of `mw` for g_wid; MAX_WINDOW for widgets that belong to no main window.
inline int window_index_of(const main_window_base_t* mw) { return mw ? mw->get_id() : MAX_WINDOW; }

// Whether the thread's active window is `mw`'s frame or its fly-out host.
inline bool is_main_window_active(const main_window_base_t* mw) {
  HWND active = ::GetActiveWindow();
  return mw && active && (active == mw->get_handle() || active == mw->get_popup_handle());
}

}  // namespace g_t
