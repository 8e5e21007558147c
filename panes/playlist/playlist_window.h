// The playlist pane of a main window. For now it holds its view, which fills it; the tree of entries, the
// tool strip with its search box and the scroll bars grow here later. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/widgets/filled_window.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class playlist_view_t : public filled_window_t {
 public:
  playlist_view_t(HWND parent, int window_index);
  void reset();
  // Runs external command `slot` on the selected entries when the view has the focus; false otherwise.
  bool exec_command(int slot);
};

class playlist_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit playlist_window_t(pane_host_t* mw);
  ~playlist_window_t() override;

  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The search box of the tool strip, which alone takes the search commands as shortcuts; null until the
  // strip has one.
  HWND get_search_edit() const { return nullptr; }

  pane_host_t* mw;
  std::unique_ptr<playlist_view_t> view;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
