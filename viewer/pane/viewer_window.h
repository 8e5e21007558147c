// The image-viewer pane of a main window: the tool strip, the address bar and the view stacked in the
// pane, and its menu bar, status bar and context menu (children of the frame, placed by the frame). The
// menus' check marks are the viewer's options, kept in config.ini; the commands of the strip, the menus
// and the key bindings all meet in one dispatcher. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "filesys/paths/path_t.h"
#include "navigation/address_window.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/window.h"
#include "viewer/pane/viewer_command_ids.h"
#include "viewer/pane/viewer_tool_window.h"
#include "viewer/view/viewer_view.h"
#include "viewer/view/wait_window.h"

namespace g_t {

struct key_t;

class viewer_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit viewer_window_t(pane_host_t* mw);
  ~viewer_window_t() override;

  // Opens `path` in the viewer as a new opened path; fails the running operation when nothing in it
  // can be shown.
  void set_path_async(path_t* path, viewer_sp_mode_t mode, bool unused, path_t* focus);
  void set_paths_async(path_t** paths, int count);
  // Resume and suspend the view's loaders; unactive also closes the wait window.
  void active();
  void unactive();
  // Applies the stored options to the pane's checks and buttons.
  void reinit();
  // Records the options, then empties the pane for its next use.
  void reset();
  void change_dpi(int new_dpi) override;
  // The context menu, the strip, the address bar and the status bar follow the menu checks.
  void update_ui();
  // Both bookmark submenus list the shown folder's bookmarked pages again.
  void update_bookmark();
  void update_shortcut();
  // Records the options in the settings, as after a command.
  void update_config_params();
  // The pane takes every key binding while it is shown.
  bool is_accept_key_shortcut(const key_t*) const { return true; }
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Rebuilds the context menu for the cursor's position and opens it there.
  void show_popup();
  // 0 no sharpening, 1 weak, 2 strong, from the two menu checks.
  int get_filter_sharp() const;
  // The check of a menu item of the pane (1 on, 0 off, -1 disabled); 0 when the pane has no such item.
  int check_of(int id) const;
  bool is_big_fit() const { return check_of(v_big_fit) == 1; }
  bool is_div_page() const { return check_of(v_div_page) == 1; }
  bool is_d_and_d() const { return check_of(v_d_and_d) == 1; }
  // Lays the strip, the address bar and the view out in the pane again (after they were lent to the
  // frame's full-screen strips).
  void layout();
  void on_wm_size(UINT message, WPARAM wparam, LPARAM lparam);

  pane_host_t* mw;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<popupmenu_t> popup;      // the context menu
  popupmenu_t* bookmark_popup = nullptr;   // owned by popup
  popupmenu_t* bookmark_menu = nullptr;    // owned by the menu bar's "ページ" menu
  std::unique_ptr<address_window_t> address_window;
  std::unique_ptr<viewer_tool_window_t> tool;
  std::unique_ptr<viewer_view_t> view;
  int zoom_index = 3;      // image-zoom level 0..8
  int fit_zoom_index = 3;  // window-zoom level 0..9

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // viewer_menus.cpp
  void build_menus();
  void add_fixed_popup_items();
  // viewer_commands.cpp
  void on_command(int id);
  // Switches fit to window and resizes the zoom slider (the move notifies: a zoom command follows).
  void toggle_fit();
  void choose_zoom(int id);
  void choose_page_mode(int id);
  void choose_direction(int id);
  void choose_sharpness(int id);
  void go_to_real_path(int id);
  void go_to_bookmark(int k);
  void release_resized();
  // Records every option as the destructor and reset do.
  void record_options();
  void set_check(int id, int state);
  // The check becomes 1 unless it was 1; returns the new check.
  int toggle_check(int id);
};

}  // namespace g_t
