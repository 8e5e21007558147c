// The settings window's page "フルスクリーン解除": whether a main window that shows the player in full
// screen leaves full screen when playing ends. Stored at every click and at every commit. UI thread.
#pragma once
#include <windows.h>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_player_is_exit_fullscreen_t : public config_pane_t {
 public:
  config_pain_player_is_exit_fullscreen_t(main_window_base_t* mw, HWND parent);

  font_t font;  // never set: the stock GUI font
  HWND check = nullptr;  // a plain check box that the pane ticks itself, control id 1

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
