// What every page of the settings window keeps: a hidden child window of a class named like the pane's
// type, subclassed so that its messages reach `on_message` under the owning main window's index, the
// system menu's keyboard mode refused, the commit message and teardown. UI thread.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include "core/base/handles.h"
#include "settings/frame/pane_settings.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

// Sent to a pane, synchronously, to read its controls into the settings.
constexpr UINT pane_commit_message = WM_APP;

class config_pane_t {
 public:
  // Makes the hidden child window of `parent` (0,0, 16 x 16) with the class `class_name` and subclasses
  // it; a failed creation is fatal.
  config_pane_t(main_window_base_t* mw, HWND parent, const wchar_t* class_name);
  // Removes the subclass, then destroys the window (the controls with it).
  virtual ~config_pane_t();
  config_pane_t(const config_pane_t&) = delete;
  config_pane_t& operator=(const config_pane_t&) = delete;

  HWND hwnd() const { return handle.get(); }

  main_window_base_t* mw;
  window_t handle;

 protected:
  // Every message but SC_KEYMENU; the default passes it on (a commit included).
  virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT default_message(UINT message, WPARAM wparam, LPARAM lparam) {
    return ::DefSubclassProc(handle.get(), message, wparam, lparam);
  }
  // Removes the subclass and destroys the window with its controls; panes that own fonts or windows of
  // their own call it first in their destructors, so that no control outlives what it draws with.
  void destroy_window();
  // Messages stop reaching `on_message`; the window stays.
  void remove_subclass();
  // A control of the pane; a failed creation is fatal, quoting `text`.
  HWND create_control(const wchar_t* window_class, const wchar_t* title, DWORD style, int id, const char* text);

 private:
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
};

// Appends a text-only item under `parent` (TVI_ROOT for the top level) of a tree view.
HTREEITEM append_tree_item(HWND tree, HTREEITEM parent, const wchar_t* text);

// A page whose pane is not built yet: an empty window that ignores the commit.
class config_pain_empty_t : public config_pane_t {
 public:
  using config_pane_t::config_pane_t;
};

}  // namespace g_t
