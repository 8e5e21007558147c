// The one-line menu bar of a pane: titles with pull-down menus, worked with the mouse and, after the main
// window hands it the Alt key, with the keyboard; chosen commands are posted to the main window. UI thread.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

// Sent to the bar window to end a keyboard selection.
constexpr UINT end_select_message = WM_APP + 200;

class menubar_t : public toolkit_window_t, public message_hook_t {
 public:
  struct item_t {
    std::wstring title;
    popupmenu_t* pm = nullptr;  // owned
    int width = 0;              // set by update
  };

  // The bar window is a hidden child of `parent`; the pane shows and places it.
  menubar_t(HWND parent, main_window_base_t* mw);
  ~menubar_t() override;

  // Measures the titles and lays out their menus.
  void update();
  void update_shortcut();
  void change_dpi(int new_dpi) override;
  // Drops the glows of the bar and its menus.
  void reset();
  // The menu row of command `id` in the titles' menus (submenus included); null when none.
  popupmenu_t::item_t* get_pm_item(int id);
  int calc_height() const { return text_h + 2 * pad_y; }

  // Alt pressed and released alone: enters the keyboard selection, or leaves it.
  void do_alt(HWND focus);
  int hit_test(int x, int y) const;
  void get_rect(int index, RECT* out) const;
  int get_item_pos_x(int index) const;

  void begin_select();
  void end_select();
  void show_popup(int index);
  void hide_popup();

  void message_hook(MSG* msg) override;

  HWND parent;
  main_window_base_t* mw;
  font_t font;
  int text_h = 18;
  int pad_x = 8, pad_y = 4;
  std::vector<item_t> items;
  int open = -1;  // the title whose menu the mouse opened
  int hot = -1;   // the highlighted title
  int last_x = popupmenu_t::no_position, last_y = popupmenu_t::no_position;
  bool alt_mode = false;
  back_dc_t back_dc{16};
  HWND saved_focus = nullptr;
  bool selecting = false;
  bool popup_open = false;
  shadow_window_t* shadow = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Glows around title `index` in place of the previous glow; false (nothing changed) when the title
  // has no rectangle.
  bool glow_around(int index);
  void release_glow();
  void mouse_move(int x, int y);
  void left_button_down(int x, int y);
  void key_down(WPARAM key);
  void paint();
};

}  // namespace g_t
