// The strip above the file list: the thumbnail-size slider, the view-mode buttons, the search box and the
// search buttons, on one row or, when the pane is narrow, with the search on a second row. Its buttons
// and slider only send commands to the pane; it runs the searches itself. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "ui/device/font.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/controls/trackbar.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;

class filelist_tool_window_t : public toolkit_window_t {
 public:
  // The slider's position change and its tooltip request (wParam position, lParam 512 characters).
  static constexpr UINT slider_moved_message = WM_APP + 100;
  static constexpr UINT slider_tip_message = WM_APP + 101;
  static constexpr int slider_positions = 10;
  // Thumbnail size and thumbnails per row of each slider position.
  static const int sizes[slider_positions];
  static const int counts[slider_positions];
  // The width the search box keeps beside the other parts before the search moves to a second row.
  static constexpr int min_search_width = 100;

  explicit filelist_tool_window_t(filelist_window_t* owner);
  ~filelist_tool_window_t() override;

  void change_dpi(int new_dpi) override;
  int calc_height(int width) const;
  // The button of `command` in the mode bar, else in the search bar; null when neither has it.
  toolbar_t::item_t* get_tl_item(int command);
  void update_ui();
  // Select the next or previous item whose name holds the search text (any letter case).
  void search_next() { search(false); }
  void search_prev() { search(true); }
  // Inside an async operation: the search text as an Everything search in this window's file list.
  void search_everything_async();
  // The search text without line breaks.
  std::wstring get_pattern() const;
  // The slider position that shows thumbnail size `size`: the first at least as large, else 0.
  static int pos_of_size(int size);
  // The slider's tooltip at `position`.
  static std::wstring tip_text(int position, bool relative);

  filelist_window_t* owner;
  HWND search_box = nullptr;
  font_t font;
  int text_height = 0;
  int slider_width = 100;
  std::unique_ptr<toolbar_t> toolbar3;  // view modes
  std::unique_ptr<toolbar_t> toolbar4;  // searches
  std::unique_ptr<trackbar_t> trackbar;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void layout(int width);
  void set_search_font();
  void search(bool backward);
  bool is_relative();
  static LRESULT CALLBACK search_box_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message_search_box(UINT message, WPARAM wparam, LPARAM lparam);
};

}  // namespace g_t
