// The channel divider's settings window: the settings frame with eight pages at the top of the tree,
// no groups, three panes of its own and five shared with the main program. At most one exists; it is
// made by the main window's settings command and lives until OK, its close box or the program's end.
// Its destruction writes "config_ch_div.ini". UI thread.
#pragma once
#include <windows.h>

#include "settings/frame/config_frame.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class main_window_t;

class config_window_t : public config_frame_t {
 public:
  static constexpr int page_count = 8;
  static constexpr int profile_page = 7;  // "チャンネルディバイダー"

  // Builds the window over the program's main window and shows it; it becomes the process's settings
  // window.
  explicit config_window_t(main_window_t* mw);
  // Commits every pane, destroys them and writes the settings.
  ~config_window_t() override;

  // The process's settings window; null when none exists.
  static config_window_t* current();
  // Makes the settings window over `mw`, or brings the open one forward (restored when minimised).
  static void open(main_window_t* mw);
  // Centred on `owner` (a window rectangle), halves truncated toward zero, each coordinate raised to 0.
  static POINT placed_on(const RECT& owner);

  main_window_base_t* mw;

 private:
  void build_tree();
  void create_panes(main_window_t* owner);
};

// The eight page labels in tree order ("DPI" is not looked up).
extern const wchar_t* const config_page_labels[config_window_t::page_count];

}  // namespace g_t
