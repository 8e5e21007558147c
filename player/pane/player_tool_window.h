// The strip below the player view: transport buttons, the mute button, the position, volume and
// pre-volume sliders and the hardware/software volume choice; slider moves become requests to the
// playback process and stored per-output values, and every poll mirrors the playback back. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/controls/trackbar.h"
#include "ui/widgets/window.h"

namespace g_t {

class player_window_t;

// The strip's slider messages (change and tooltip text) and the volume slider's right click.
constexpr UINT player_volume_message = WM_APP + 10;
constexpr UINT player_position_message = WM_APP + 11;
constexpr UINT player_pre_volume_message = WM_APP + 12;
constexpr UINT player_volume_tip_message = WM_APP + 101;
constexpr UINT player_position_tip_message = WM_APP + 102;
constexpr UINT player_pre_volume_tip_message = WM_APP + 103;
constexpr UINT player_volume_rclick_message = WM_APP + 1212;

class player_tool_window_t : public toolkit_window_t {
 public:
  explicit player_tool_window_t(player_window_t* pw);
  ~player_tool_window_t() override;

  // The button of `toolbar1` with command `id`, else of `toolbar2`; null when none.
  toolbar_t::item_t* get_tl_item(int id);
  // Two button rows, or three when the pane is too narrow for the buttons and both sliders on one.
  int calc_height(int width) const;
  void update_ui();
  void reinit() { update_ui(); }
  // The strip without a process: nothing plays, the sliders as the selected output keeps them.
  void reset();
  void change_dpi(int new_dpi) override;

  player_window_t* pw;
  std::unique_ptr<toolbar_t> toolbar1;
  std::unique_ptr<toolbar_t> toolbar2;
  std::unique_ptr<trackbar_t> trackbar;
  std::unique_ptr<trackbar_t> volume;
  std::unique_ptr<trackbar_t> pre_volume;
  std::unique_ptr<popupmenu_t> soft_vol_popup;
  int slider_width = 100;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void layout();
  void paint();
  void on_position(bool dragging);
  // A volume (or pre-volume) slider moved: the request, each selected output's value, unmute.
  void on_volume(bool pre);
  void on_volume_rclick();
};

}  // namespace g_t
