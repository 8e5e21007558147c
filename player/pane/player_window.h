// The player pane of a main window: the view above the tool strip, the pane's menu bar, context menu and
// status bar (children of the frame, placed by the frame); it runs every player command from the menus,
// the strip and the key bindings and keeps the menus' check marks and the status line in step with the
// playback. UI thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "filesys/paths/path_t.h"
#include "player/pane/player_tool_window.h"
#include "player/view/player_view.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/window.h"

namespace g_t {

// The pane's command numbers.
namespace player_command {
constexpr int filer_mode = 3001, viewer_mode = 3002, player_mode = 3003, play = 3004, prev = 3005, stop = 3006,
              next = 3007, fullscreen = 3008, mute = 3009, volume_up = 3010, volume_down = 3011,
              pre_volume_up = 3012, pre_volume_down = 3013, hard_volume = 3014, soft_volume = 3015,
              direct_sound = 3016, wasapi = 3017, wasapi_exclusive = 3018, channel_divider = 3019,
              graph_viewer = 3020, stream_first = 3700, stream_last = 3799, output_first = 3800,
              output_last = 3899, filter_first = 3900, filter_last = 3999;
}  // namespace player_command

// The layout a mode command switches to from `layout`, or -1 when the main window already shows that
// pane (3001 file list, 3002 viewer, 3003 player; 3008 alternates the player's window and full screen).
int player_layout_for(int command, int layout);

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
  // The play command: pauses a running process, resumes another, and starts the view's item again
  // when there is no process. Inside an async operation.
  bool play_async();
  void stop(bool ended, bool cancel_others);
  void next_async(bool ignore_play_mode, bool keep_preloads, bool preload_only);
  void prev_async();
  void fullscreen();
  void mute();
  // The volume (0 to 100) and pre-volume sliders move by 10 positions; their messages do the rest.
  void up_volume();
  void down_volume();
  void up_pre_volume();
  void down_pre_volume();
  void update_ao_menu();
  void update_source_menu();
  void update_ds_filter_menu();
  void update_tool_ui() { tool->update_ui(); }
  void update_statusbar();
  void update_shortcut();
  void update_config_params();
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Lays the view and the strip out in the pane again (after they were lent to the frame).
  void layout();
  // The pane's commands; false for a number it does not own.
  bool run_command(int command);

  pane_host_t* mw;
  std::unique_ptr<menubar_t> menubar;
  std::unique_ptr<statusbar_t> statusbar;  // a child of the frame, placed by the frame
  std::unique_ptr<player_view_t> view;
  std::unique_ptr<player_tool_window_t> tool;
  // The menus below are owned by the menu bar's or the context menu's rows.
  popupmenu_t* ao_menu = nullptr;
  popupmenu_t* ao_d_menu = nullptr;
  popupmenu_t* ao_w_menu = nullptr;
  popupmenu_t* ao_e_menu = nullptr;
  popupmenu_t* ao_c_menu = nullptr;
  popupmenu_t* ds_filter_menu = nullptr;
  std::unique_ptr<popupmenu_t> popup;
  popupmenu_t* ao_popup = nullptr;
  popupmenu_t* ao_d_popup = nullptr;
  popupmenu_t* ao_w_popup = nullptr;
  popupmenu_t* ao_e_popup = nullptr;
  popupmenu_t* ao_c_popup = nullptr;
  popupmenu_t* io_popup = nullptr;
  popupmenu_t* ds_filter_popup = nullptr;
  int time_width = 130;
  int device_width = 24;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void create_menus();
  void set_source_stream_async(int index);
  void set_soft_volume(bool soft);
};

}  // namespace g_t
