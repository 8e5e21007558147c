// The player pane of a main window: its menu bar (a child of the frame, placed by the frame), the view
// and the tool strip, and the pane's commands the view calls. The strip's seek bar and buttons, the
// menus' contents and the status bar grow here later. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "filesys/path_t.h"
#include "player/player_view.h"
#include "ui/widgets/filled_window.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menubar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/window.h"

namespace g_t {

class player_tool_window_t : public filled_window_t {
 public:
  player_tool_window_t(HWND parent, int window_index);
  // The strip's height for a pane `width` pixels wide: one row of buttons.
  int calc_height(int width) const;
  void reset() {}
};

class player_window_t : public toolkit_window_t {
 public:
  // A hidden child of the main window's frame.
  explicit player_window_t(pane_host_t* mw);
  ~player_window_t() override;

  void active() {}
  void reinit();
  void reset();
  void change_dpi(int new_dpi) override;
  void update_ui();
  // The play command: toggles pause of a running process, resumes a paused one, and starts the view's
  // item again when it has none. Inside an async operation.
  void play_async();
  void stop(bool ended, bool cancel_others);
  void next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only);
  // What the menus, tool strip and status line show of the view; they come with the pane's own menus
  // and strip.
  void update_ao_menu() {}
  void update_source_menu() {}
  void update_ds_filter_menu() {}
  void update_tool_ui() {}
  void update_statusbar() {}
  void update_shortcut();
  void update_config_params();
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The volume slider (0 to 100) moves by 10 positions; mute toggles.
  void up_volume();
  void down_volume();
  void mute();
  // Lays the view and the strip out in the pane again (after they were lent to the frame).
  void layout();

  pane_host_t* mw;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<player_view_t> view;
  std::unique_ptr<player_tool_window_t> tool;
  int volume = 100;  // stands for the tool strip's volume slider until the strip has one
  bool muted = false;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
