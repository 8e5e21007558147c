// The page "オーディオ入力の自動ミュート": whether Start and Stop of the engine mute the input by
// themselves. A click is stored at once, so the next Start uses it with the window still open. UI thread.
#pragma once
#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_window_t;

class config_pain_audio_auto_input_mute_t : public config_pane_t {
 public:
  config_pain_audio_auto_input_mute_t(main_window_base_t* mw, config_window_t* window);
  ~config_pain_audio_auto_input_mute_t() override { destroy_window(); }

  config_window_t* window;
  HWND mute_check = nullptr;
  font_t font;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
