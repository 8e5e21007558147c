// The settings window's page "優先順位": the order in which a plug-in host consults its plug-ins. The
// stored order is merged with the built-in adapters and the "plugins\*.spi" files beside the program
// when the settings window opens; the list is reordered in place and stored at commit. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "settings/frame/config_pane.h"
#include "ui/device/font.h"

namespace g_t {

class config_pain_susie_priority_t : public config_pane_t {
 public:
  config_pain_susie_priority_t(main_window_base_t* mw, HWND parent);

  // The names to list: the stored order marked by the built-in adapters and the plug-in files found in
  // `plugin_dir` (with a trailing backslash), names not stored appended; stored names nothing marks are
  // left out, and so is a later copy of a stored name.
  static std::vector<std::wstring> listed_names(const std::vector<std::wstring>& stored, const std::wstring& plugin_dir);

  font_t font;  // never set: the stock GUI font
  HWND su_list = nullptr;
  HWND up_btn = nullptr;
  HWND down_btn = nullptr;
  HWND opt_btn = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Moves the selected entry by `step` (-1 up, +1 down) when it can move; it stays selected.
  void move_selected(int step);
  void open_options();
  void commit();
  void place(int width, int height);
};

}  // namespace g_t
