// The settings window of the main program: a page tree on the left, one pane per page on the right and
// OK at the bottom. At most one exists; it is made by a main window's settings command and goes with the
// main window that made it. Every way out commits every pane and writes the settings. UI thread.
#pragma once
#include <windows.h>

#include "settings/frame/config_frame.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class config_window_t : public config_frame_t {
 public:
  static constexpr int group_count = 7, page_count = 27;
  static constexpr int profile_page = 21;  // "チャンネルディバイダー"

  // Builds the window over `mw` and shows it; it becomes the process's settings window.
  explicit config_window_t(main_window_base_t* mw);
  // Commits every pane, destroys them and writes the settings.
  ~config_window_t() override;

  // The process's settings window; null when none exists.
  static config_window_t* current();

  // Where the window goes: centred on `owner` (a window rectangle), halves truncated toward zero, not
  // kept on the screen.
  static POINT centred_on(const RECT& owner);

  main_window_base_t* mw;  // the main window that made it
  HTREEITEM group_items[group_count] = {};

 protected:
  // Messages run for the main window that made the settings window.
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void build_tree();
  void create_panes();
};

}  // namespace g_t
