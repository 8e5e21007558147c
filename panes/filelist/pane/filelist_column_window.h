// The column header above the file list in report mode: the six columns' names, visibility, widths,
// display order and sort state, kept in the settings; clicks sort, edges resize, bodies reorder. UI thread.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include <d2d1.h>

#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/menus/popupmenu.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

class filelist_window_t;

class filelist_column_window_t : public toolkit_window_t {
 public:
  enum hit_t : int { outside = 0, no_column = 1, left_edge = 2, right_edge = 3, body = 4 };
  struct item_t {
    std::wstring name;
    bool shown = true;
    int pixel_width = 100;
    int width = 100;  // at 96 DPI, as stored; not used for the name column
    int sort_state = 0;  // 0 unsorted, 1 ascending, 2 descending
    int command = 0;
    int order = 0;
    int index = 0;
  };
  static constexpr int unsorted_command = 1034;
  static constexpr int column_count = 6;

  // A hidden child of the pane.
  explicit filelist_column_window_t(filelist_window_t* owner);
  ~filelist_column_window_t() override;

  void reinit();
  // Whether the folder the view lists holds items of many folders (a saved search, or a shortcut or
  // playlist entry leading to one), so that the folder column applies; stores it in is_folder_.
  bool update_is_folder_();
  // The interaction state back to none when the main window is recycled.
  void reset_();
  void change_dpi(int new_dpi) override;
  int get_sort_mode(int column, int direction) const;
  int get_sort_mode() const;
  void set_sort(int command);
  // The column the view sorts by (-1 none) and its direction.
  void get_sort_state(int* column, bool* ascending) const;
  void update_name_width();
  hit_t hit_test(int x, int y, int* column) const;
  int get_idx(int order) const;
  item_t* get_item(int command);
  void get_rect(int index, RECT* out) const;
  int get_scr_x() const;
  bool is_h_scroll(int width) const;
  void update_config_params();
  // The menu's show and hide commands 1072 to 1076 (the pane passes them on).
  void on_command(int command);
  int get_height() const { return text_h + 2 * margin; }

  filelist_window_t* owner;
  back_dc_t back_dc;  // every paint goes through it
  font_t font;
  int text_h = 18;
  int margin = 2, min_name_width = 100, min_column_width = 16, sort_mark_width = 16, edge_zone = 6,
      drag_threshold = 16, scroll_step = 16;
  item_t items[column_count];
  std::unique_ptr<popupmenu_t> menu;  // one show/hide entry per column but the name
  shadow_window_t* highlight = nullptr;  // the glow around the hovered or resized column; counted
  hit_t hover = outside;
  int hover_column = -1;
  hit_t press = outside;
  int press_column = -1, press_x = 0, press_y = 0, press_width = 0;
  int last_x = 0, last_y = 0;
  int drop_pos = -1, drag_column = -1, shown_drop_pos = -2;
  bool folder_wanted = true;
  bool is_folder_ = false;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void read_settings();
  void on_button_down(int x, int y);
  void on_mouse_move(int x, int y);
  void on_button_up(int x, int y);
  void clear_press();
  // The glow around `column` (nothing for an empty rectangle), or none.
  void show_highlight(int column);
  void drop_highlight();
  void paint();
  void paint_progress(ID2D1RenderTarget* target);
  // The width a column's name is drawn in: cut to leave room for the sort mark of a sorted column.
  int text_width(HDC dc, const item_t& column) const;
};

}  // namespace g_t
