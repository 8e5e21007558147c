// The player pane of a main window: its menu bar (a child of the frame, placed by the frame), the view
// and the tool strip. For now the view keeps what it is given to play and fills itself; the playback
// process, the strip's seek bar and buttons and the status bar grow here later. UI thread, except
// is_ignore_path (any thread).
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
