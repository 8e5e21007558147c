// The playlist pane of a main window: the tool strip on top, the playlist view, its two scroll bars and
// their layout, and the playlist's commands 5001 to 5028 turned into calls on the view. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "panes/playlist/playlist_tool_window.h"
#include "panes/playlist/playlist_view.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/window.h"

namespace g_t {

class playlist_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit playlist_window_t(pane_host_t* mw);
  ~playlist_window_t() override;

  // The first call builds the view's rows.
  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The search box of the tool strip, which alone takes the search commands as shortcuts.
  HWND get_search_edit() const { return pltw ? pltw->search_box : nullptr; }
  // The full search forward and backward: the bodies of the async operations of 5012 and 5013.
  void search_next_async() { view->search_full_async(false); }
  void search_prev_async() { view->search_full_async(true); }
  // Lays out the view and the shown bars in a client area of w x h.
  void layout(int w, int h);

  pane_host_t* mw;
  std::unique_ptr<playlist_tool_window_t> pltw;
  std::unique_ptr<scrollbar_t> v_scrollbar;  // position: the first row shown
  std::unique_ptr<scrollbar_t> h_scrollbar;  // position in units of the view's indent
  std::unique_ptr<playlist_view_t> view;
  uint8_t is_initialised = 0;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  LRESULT on_command(int id, LPARAM lparam);
};

}  // namespace g_t
