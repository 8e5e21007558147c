// A folder tree pane of a main window: one bound to the file list, one to the viewer. For now it holds
// its view, which fills it; the tree's items, pins, scroll bars and commands grow here later. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/widgets/filled_window.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;
class viewer_window_t;

class tree_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame, bound to `filelist` or to `viewer` (the other is null).
  tree_window_t(pane_host_t* mw, filelist_window_t* filelist, viewer_window_t* viewer);
  ~tree_window_t() override;

  void reset();
  void reinit();
  void change_dpi(int new_dpi) override;
  // Runs external command `slot` on the selected item when the view has the focus; false otherwise.
  bool exec_command(int slot);
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  pane_host_t* mw;
  filelist_window_t* filelist;
  viewer_window_t* viewer;
  std::unique_ptr<filled_window_t> view;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
