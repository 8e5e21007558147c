// The settings window of the main program: a page tree on the left, one pane per page on the right and
// OK at the bottom. At most one exists; it is made by a main window's settings command and goes with the
// main window that made it. Every way out commits every pane and writes the settings. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "settings/config_pane.h"
#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class config_window_t {
 public:
  static constexpr int group_count = 7, page_count = 27;
  static constexpr int profile_page = 21;  // "チャンネルディバイダー"
  static constexpr int width = 800, height = 600, tree_width = 200;

  // Builds the window over `mw` and shows it; it becomes the process's settings window.
  explicit config_window_t(main_window_base_t* mw);
  // Commits every pane, destroys them and writes the settings.
  ~config_window_t();
  config_window_t(const config_window_t&) = delete;
  config_window_t& operator=(const config_window_t&) = delete;

  // The process's settings window; null when none exists.
  static config_window_t* current();

  // Where the window goes: centred on `owner` (a window rectangle), halves truncated toward zero, not
  // kept on the screen.
  static POINT centred_on(const RECT& owner);

  HWND hwnd() const { return handle.get(); }

  main_window_base_t* mw;  // the main window that made it
  window_t handle;
  HWND tree = nullptr;
  HWND ok_button = nullptr;
  font_t font;
  HTREEITEM group_items[group_count] = {};
  HTREEITEM page_items[page_count] = {};
  std::vector<std::unique_ptr<config_pane_t>> panes;  // in creation order
  std::vector<HWND> pane_windows;                     // their windows, in the same order
  int page_pane[page_count] = {};                     // page number -> index into `panes`

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void build_tree();
  void create_panes();
  // Sends the commit to the visible pane, then hides every pane.
  void commit_visible_and_hide();
  void show_page(HTREEITEM item);
  void layout(int w, int h);
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
};

}  // namespace g_t
