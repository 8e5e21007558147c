// The page "DPI": the DPI setting and whether it is absolute; every change applies at once to every main
// window in use. UI thread.
#pragma once
#include <memory>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"
#include "ui/widgets/controls/dragging_input.h"

namespace g_t {

class config_window_t;

class config_pain_dpi_t : public config_pane_t {
 public:
  static constexpr int min_dpi = 48, max_dpi = 768;

  config_pain_dpi_t(main_window_base_t* mw, config_window_t* window);
  ~config_pain_dpi_t() override;

  config_window_t* window;
  HWND abs_check = nullptr;
  HWND dpi_static = nullptr;
  std::unique_ptr<dragging_input_t> number;
  font_t font;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
