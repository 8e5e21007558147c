// The page "全般" / "外部コマンド": name, command text and archive-expand flag of the first ten external
// command slots; the slots after them are left as the settings hold them. UI thread.
#pragma once
#include <windows.h>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_command_t : public config_pane_t {
 public:
  static constexpr int shown_rows = 10;

  config_pain_command_t(main_window_base_t* mw, HWND parent);
  // Stores the rows once more after the subclass is gone, then destroys the controls.
  ~config_pain_command_t() override;

  // Every shown row into its slot, texts cut to what a slot holds.
  void save();

  font_t font;
  HWND cmd_name_static = nullptr, cmd_static = nullptr, cmd_expand_static = nullptr;
  HWND cmd_no_static[commands_count] = {};
  HWND cmd_name_edit[commands_count] = {};
  HWND cmd_edit[commands_count] = {};
  HWND cmd_expand_check[commands_count] = {};

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

}  // namespace g_t
