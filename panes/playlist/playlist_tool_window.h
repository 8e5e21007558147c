// The strip above the playlist view: undo, redo and "find the playing item" on one toolbar, the search
// box, and the memory and Everything search buttons on another, laid out on one to three rows. Every
// command goes on to the pane; Enter in the search box starts the Everything search. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/device/font.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/window.h"

namespace g_t {

class playlist_window_t;

class playlist_tool_window_t : public toolkit_window_t {
 public:
  explicit playlist_tool_window_t(playlist_window_t* pw);
  ~playlist_tool_window_t() override;

  void change_dpi(int new_dpi) override;
  // The strip's height at `width`: one, two or three rows of toolbar height.
  int calc_height(int width) const;
  // Places the toolbars and the search box in a strip `width` wide.
  void layout(int width);

  playlist_window_t* pw;
  font_t font;
  HWND search_box = nullptr;
  int text_height = 0;
  int min_search_width = 80;
  std::unique_ptr<toolbar_t> toolbar1;  // undo, redo, the playing item
  std::unique_ptr<toolbar_t> toolbar2;  // memory and Everything searches

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void set_search_font();
  static LRESULT CALLBACK search_box_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message_search_box(UINT message, WPARAM wparam, LPARAM lparam);
};

}  // namespace g_t
