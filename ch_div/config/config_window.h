// The channel divider's settings window: the main program's frame with eight pages at the top of the tree,
// no groups, three panes of its own and five shared with the main program. At most one exists; it is
// made by the main window's settings command and lives until OK, its close box or the program's end.
// Its destruction writes "config_ch_div.ini". UI thread.
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <vector>

#include "core/base/handles.h"
#include "settings/config_pane.h"
#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class main_window_t;

class config_window_t {
 public:
  static constexpr int page_count = 8;
  static constexpr int profile_page = 7;  // "チャンネルディバイダー"
  static constexpr int width = 800, height = 600, tree_width = 200;

  // Builds the window over the program's main window and shows it; it becomes the process's settings
  // window.
  explicit config_window_t(main_window_t* mw);
  // Commits every pane, destroys them and writes the settings.
  ~config_window_t();
  config_window_t(const config_window_t&) = delete;
  config_window_t& operator=(const config_window_t&) = delete;

  // The process's settings window; null when none exists.
  static config_window_t* current();
  // Makes the settings window over `mw`, or brings the open one forward (restored when minimised).
  static void open(main_window_t* mw);
  // Centred on `owner` (a window rectangle), halves truncated toward zero, each coordinate raised to 0.
  static POINT placed_on(const RECT& owner);
  // Every pane stores its controls into the settings (the program ends with the window open).
  void commit_all();

  HWND hwnd() const { return handle.get(); }

  main_window_base_t* mw;
  window_t handle;
  HWND tree = nullptr;
  HWND ok_button = nullptr;
  font_t font;
  HTREEITEM page_items[page_count] = {};
  std::vector<std::unique_ptr<config_pane_t>> panes;  // in page order
  std::vector<HWND> pane_windows;                     // their windows, in the same order
  int page_pane[page_count] = {};                     // page number -> index into `panes`

 private:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void build_tree();
  void create_panes(main_window_t* owner);
  void commit_visible_and_hide();
  void show_page(HTREEITEM item);
  void layout(int w, int h);
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
};

// The eight page labels in tree order ("DPI" is not looked up).
extern const wchar_t* const config_page_labels[config_window_t::page_count];

}  // namespace g_t
