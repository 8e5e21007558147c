// The settings window of the main program: one per process, made by a main window's settings command and
// destroyed with the main window that made it. For now an empty top-level window; closing it hides it, so
// that the settings command raises it again. UI thread.
#pragma once
#include <windows.h>

#include "core/base/handles.h"
#include "ui/widgets/pane_host.h"

namespace g_t {

class config_window_t {
 public:
  // Makes the window and shows it; it becomes the process's settings window.
  explicit config_window_t(pane_host_t* mw);
  ~config_window_t();
  config_window_t(const config_window_t&) = delete;
  config_window_t& operator=(const config_window_t&) = delete;

  // The process's settings window; null when none exists.
  static config_window_t* current();

  HWND hwnd() const { return handle.get(); }

  pane_host_t* mw;  // the main window that made it
  window_t handle;

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
};

}  // namespace g_t
