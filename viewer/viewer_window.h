// The image-viewer pane of a main window: its menu bar (a child of the frame, placed by the frame), the
// tool strip, the address bar and the view (viewer/viewer_view.h). The strip's buttons and the status
// bar grow here later. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "filesys/path_t.h"
#include "navigation/address_window.h"
#include "ui/widgets/filled_window.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menubar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/trackbar.h"
#include "ui/widgets/window.h"
#include "viewer/viewer_view.h"
#include "viewer/wait_window.h"

namespace g_t {

// Page modes of the tool strip.
constexpr int page_mode_auto = 2028, page_mode_single = 2029, page_mode_spread = 2030;

class viewer_tool_window_t : public filled_window_t {
 public:
  viewer_tool_window_t(HWND parent, pane_host_t* mw);
  // The strip's height for a pane `width` pixels wide: one row of buttons.
  int calc_height(int width) const;
  // Single page when its toggle is pressed, else spread when that one is, else auto.
  int get_page_mode() const;
  bool is_right_to_left() const { return right_to_left_state == 1; }
  bool is_cover_one_page() const { return cover_one_page_checked == 1; }
  bool is_lupe() const { return lupe_state == 1; }
  bool is_fit() const { return fit_state == 1; }

  // The states of the page-mode toggles, the right-to-left toggle and the "cover alone" menu item;
  // the strip's buttons and menus show and change them once they are built.
  int single_page_state = 0, spread_state = 0, right_to_left_state = 0, cover_one_page_checked = 0;
  // The fit-to-window and loupe toggles and the zoom track bar's position (0..8 with fit off, 0..9 on).
  int fit_state = 1, lupe_state = 0, zoom_pos = 3;
  std::unique_ptr<trackbar_t> trackbar;  // one position per page
};

// The viewer window's command that divides wide pictures into half pages.
constexpr int cmd_div_page = 2053;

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
  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  void update_ui();
  // The pages' bookmark marks changed: the view draws them again.
  void update_bookmark();
  // The pane's context menu at the cursor.
  void show_popup();
  void update_shortcut();
  void update_config_params();
  // The divide option (its menu item's check) switched to `on`: stored, and the pages follow.
  void set_div_page(bool on);
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Lays the strip, the address bar and the view out in the pane again (after they were lent to the
  // frame's full-screen strips).
  void layout();

  pane_host_t* mw;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<viewer_tool_window_t> tool;
  std::unique_ptr<address_window_t> address_window;
  std::unique_ptr<viewer_view_t> view;
  bool div_page_checked = false;  // the divide option's menu item
  bool big_fit_checked = false;   // the "fit the larger side" option's menu item
  bool d_and_d_checked = false;   // the "drag pictures out" option's menu item
  int filter_sharp = 0;           // the sharpening menu's choice: 0 off, 1 weak, 2 strong
  int get_filter_sharp() const { return filter_sharp; }

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
