// The program's own pop-up menu: a tree of rows with images, check marks, shortcut texts and submenus on
// the dark theme, shown non-modally (the command arrives at the owner) or modally (`popup_block` returns
// it). Its window exists only while it is shown. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "core/base/com_ptr.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

class menubar_t;

// Posted to a menu's owner when the menu hides.
constexpr UINT menu_hidden_message = WM_APP + 114;

class popupmenu_t : public toolkit_window_t, public message_hook_t {
 public:
  struct item_t {
    std::wstring text;
    std::wstring shortcut;  // the name of the command's first key binding (update_shortcut)
    int id = -1;            // the command; -1 makes a separator
    int image = -1;         // cell of the image strip; -1 none
    popupmenu_t* sub = nullptr;  // owned
    int state = 0;               // 0 normal, 1 checked, -1 disabled
    HBITMAP bitmap = nullptr;    // drawn in the image box; not owned
  };

  popupmenu_t(HWND owner, main_window_base_t* mw);
  ~popupmenu_t() override;

  // Takes both strips (each cell is 4 x the image size at 96 DPI square); image_base = strip height / 4.
  void set_image(ID2D1Bitmap* strip, ID2D1Bitmap* strip_gray);
  // Lays the rows out and sizes the window, then the submenus.
  void update();
  // Copies the states of the bar's menu items with the same commands.
  void update(menubar_t* bar);
  // Rebuilds the shortcut texts of the whole tree, then `update`.
  void update_shortcut();
  void change_dpi(int new_dpi) override;
  // Its bitmaps of the lost device become the new device's (dx11_t::renew).
  void device_restored() override;
  // The row of command `id`, depth first in row order; null when none.
  item_t* get_item(int id);

  // Non-modal, below the screen point.
  void popup(HWND owner, int x, int y, HWND focus);
  // The channel divider's form: non-modal below the screen point; the chosen command goes to `owner` as
  // WM_COMMAND with lParam 0 (to the main window when `owner` is null).
  void popup(int x, int y, HWND owner) { popup(owner, x, y, owner); }
  // Non-modal next to the screen rectangle: at its right with `side` (submenus), else below it.
  void popup(HWND owner, RECT* r, bool side, HWND focus);
  // Modal, below the screen rectangle: the chosen command, or -1 when dismissed or without rows.
  int popup_block(HWND owner, RECT* r, bool unused, HWND focus);
  // Hides the submenus, then the menu, and destroys its window.
  void hide();
  // Drops the glows of the tree; the rows stay.
  void reset();

  // Hides the menu unless `focus` is one of the tree's windows.
  void on_kill_focus_hook(HWND focus);
  bool is_own(HWND window) const;
  bool is_child(HWND window) const;

  void message_hook(MSG* msg) override;

  HWND owner;
  main_window_base_t* mw;
  font_t font;
  int pad_x = 6, pad_y = 4, arrow_w = 10, border = 2, image_size = 16, image_base = 16;
  int shortcut_x = 0;
  com_ptr_t<ID2D1Bitmap> strip, strip_gray;
  std::vector<item_t> items;
  int hover = -1;
  int last_x = no_position, last_y = no_position;
  HWND prev_focus = nullptr;
  bool active = false;
  back_dc_t back_dc;
  int level = 0;  // 1: the top menu of a running popup_block; deeper for its submenus
  bool sub_open = false;
  shadow_window_t* shadow = nullptr;

  static constexpr int no_position = -0x7FFFFFFF;

  int get_stride(int index) const;
  // Top of row `index` below the border.
  int get_y(int index) const;
  int hit_test(int x, int y) const;
  // Opens the submenu of row `index` and hides the others.
  void show_submenu(int index);
  void on_mw_keydown(WPARAM key, LPARAM flags);

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // What a running popup_block waits for.
  struct modal_t {
    int answer = -1;
    bool done = false;
  };

  void create_window();
  void destroy_window();
  // Detaches the hook and leaves the owned-window list; the window's life ends with them.
  void unregister();
  // Creates, lays out, places and shows the window.
  void show_at(HWND new_owner, const RECT& r, bool side, HWND focus, int show_command);
  // Marks the tree as part of a running popup_block (levels from `depth`), or clears it.
  void set_modal(modal_t* modal, int depth);
  // Answers the running popup_block of the tree; the first answer stands.
  void end_modal(int answer);
  // A chosen row: the modal answer, or the command up the chain of owners.
  void choose(int id);
  // A command from a submenu or a chosen row: hides, then sends it on.
  void forward_command(WPARAM wparam, LPARAM lparam);
  void mouse_move(int x, int y);
  void paint();
  void draw_rows(ID2D1RenderTarget* target, const RECT& client);
  void draw_texts(HDC dc, const RECT& client);

  modal_t* modal_ = nullptr;
  bool registered_ = false;  // hook and owned-window list, while the window exists
  bool hiding_ = false;
};

// Where a menu of `size` opens beside `r` (screen) in `work`: below r, or at its right with `side`;
// where it would cross the right or bottom edge it opens on the other side of r, at least `margin` from
// the work area's left or top edge.
POINT place_popup(const RECT& r, SIZE size, const RECT& work, int margin, bool side);

}  // namespace g_t
