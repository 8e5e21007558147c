// The frame of a folder tree: a child of the main window holding the tree view and its two scroll bars,
// laying them out and turning the tree's open commands into the main window's openers. One serves the
// file list, one the viewer. UI thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>

#include "filesys/paths/path_t.h"
#include "navigation/tree_view.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;
class viewer_window_t;

class tree_window_t : public toolkit_window_t {
 public:
  // Open commands of the tree: 4001 to 4008 open the item, 4011 to 4018 its real path first; odd
  // offsets in a new window. 4009 and 4010 belong to the group but are not the frame's.
  static constexpr int first_open_command = 4001, last_open_command = 4018;
  // The point of a command that has none (key shortcuts).
  static constexpr short no_point = -32000;

  // A hidden child of the main window's frame, bound to `filelist_window` or to `viewer_window` (the
  // other is null).
  tree_window_t(pane_host_t* mw, filelist_window_t* filelist_window, viewer_window_t* viewer_window);
  ~tree_window_t() override;

  void reset();
  // Once per reset: the view's reinit.
  void reinit();
  void change_dpi(int new_dpi) override;
  // Inside an async operation: the view shows `path` as its current folder.
  void set_path_async(const path_t* path);
  // Runs external command `n` on the current items when the view has the focus; false otherwise.
  bool exec_command(int n);
  // Whether a mouse shortcut bound to `message` may act on a click at `lparam` (client point of `window`).
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  pane_host_t* mw;
  std::unique_ptr<tree_view_t> view;
  std::unique_ptr<scrollbar_t> v_scrollbar;
  std::unique_ptr<scrollbar_t> h_scrollbar;
  filelist_window_t* filelist_window;
  viewer_window_t* viewer_window;
  uint32_t reinit_done = 0;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void layout(int w, int h);
  LRESULT on_open_command(int id, LPARAM lparam);
};

}  // namespace g_t
