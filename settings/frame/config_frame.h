// What the main program's and the channel divider's settings windows share: a page tree on the left, one
// pane per page on the right, OK at the bottom, the page switch that commits the pane it leaves, and the
// ways out (OK and the close box delete the window). Each program's window builds its own tree and panes
// and writes its own settings. UI thread.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_frame_t {
 public:
  static constexpr int width = 800, height = 600, tree_width = 200;

  config_frame_t(const config_frame_t&) = delete;
  config_frame_t& operator=(const config_frame_t&) = delete;

  HWND hwnd() const { return handle.get(); }
  // Every pane stores its controls into the settings.
  void commit_all();

  window_t handle;
  HWND tree = nullptr;
  HWND ok_button = nullptr;
  font_t font;
  std::vector<HTREEITEM> page_items;                  // by page number
  std::vector<std::unique_ptr<config_pane_t>> panes;  // in creation order
  std::vector<HWND> pane_windows;                     // their windows, in the same order
  std::vector<int> page_pane;                         // page number -> index into `panes`

 protected:
  explicit config_frame_t(int page_count);
  virtual ~config_frame_t();
  // The window and its empty page tree. With an `owner` the window stays in front of it (and keeps a
  // taskbar button of its own).
  void create_frame(HWND owner);
  // Places the window at `at`, adds OK, lays out, shows it and lets the overlay move it.
  void show_frame(POINT at);
  // Before the panes go: the overlay lets go, every pane commits, the window stops hearing messages.
  void close_frame();
  virtual LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  // Sends the commit to the visible pane, then hides every pane.
  void commit_visible_and_hide();
  void show_page(HTREEITEM item);
  void layout(int w, int h);
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
};

}  // namespace g_t
