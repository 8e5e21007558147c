// A row of square image buttons and separators: toggles, a second command on a right click, a tooltip
// with the command's key binding and a glow around the button under the pointer. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/com_ptr.h"
#include "ui/device/back_dc.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

class menubar_t;

class toolbar_t : public toolkit_window_t {
 public:
  struct item_t {
    std::wstring text;  // the tooltip's label
    int id = -1;        // sent on a left click; -1 none
    int image = -1;     // cell of the image strip; -1 makes a separator
    int state = 0;      // -1 disabled, 0 normal, 1 on
    bool toggle = false;
    int r_id = 0;  // sent on a right click; 0 none
  };

  toolbar_t(main_window_base_t* mw, HWND parent);
  ~toolbar_t() override;

  // Clears the pointer and press states, the glow and the tooltip; the buttons stay.
  void reset();
  // Takes both strips (square cells as high as the strip); the icon is a quarter of the strip's height
  // at 96 DPI.
  void set_image(ID2D1Bitmap* image, ID2D1Bitmap* grey);
  void change_dpi(int new_dpi) override;
  // Its bitmaps of the lost device become the new device's (dx11_t::renew).
  void device_restored() override;
  int get_idx(int id) const;
  // Copies the states of the bar's menu items with the same commands.
  void update(menubar_t* bar);
  // The button whose face holds the point; -1 none.
  int hit_test(int x, int y) const;
  // Face of button `index`; all zero for a separator or an index out of range.
  void get_rect(int index, RECT* out) const;
  // Face of the last button with command `id`; all zero when none.
  void get_rect_from_cmd(int id, RECT* out) const;
  SIZE calc_size() const;

  HWND parent;
  main_window_base_t* mw;
  back_dc_t back_dc{16};
  int margin_x = 4, margin_y = 4;
  int icon = 16;
  int base = 16;
  com_ptr_t<ID2D1Bitmap> image, grey_image;
  std::vector<item_t> items;
  int pressed = -1, right_pressed = -1, hover = -1;
  std::unique_ptr<tooltips_t> tooltips;  // the main window's toolbar tooltip, shared
  shadow_window_t* shadow = nullptr;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Side of a button's cell.
  int cell() const { return icon + 2 * (margin_x + margin_y); }
  int cell_width(const item_t& item) const { return item.image == -1 ? 2 * margin_x + 1 : cell(); }
  void release_glow();
  void mouse_move(int x, int y);
  void show_tip(int index);
  void left_button_up(int x, int y);
  void right_button_up(int x, int y);
  void paint();
};

}  // namespace g_t
