// The settings window's page "DSフィルタプロファイル": the filter profile a player starts with, or the one
// in use last (take-over). Its list is refilled each time the page is shown, so profiles the editor page
// saved or deleted meanwhile are offered. UI thread.
#pragma once
#include <windows.h>

#include "settings/frame/combo_page.h"

namespace g_t {

class config_pain_player_def_ds_filter_t : public combo_page_t {
 public:
  config_pain_player_def_ds_filter_t(main_window_base_t* mw, HWND parent);

  // Take-over, "none", then the profiles; selects take-over when its flag is set, else the stored name
  // (take-over when it names nothing listed).
  void update_combo();

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void commit() override;
};

}  // namespace g_t
