// The page "半透明効果": whether windows move translucently through the overlay process; switching it on
// starts the overlay. UI thread.
#pragma once
#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_window_t;

class config_pain_transparent_t : public config_pane_t {
 public:
  ~config_pain_transparent_t() override { destroy_window(); }
  config_pain_transparent_t(main_window_base_t* mw, config_window_t* window);

  HWND check = nullptr;
  font_t font;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
