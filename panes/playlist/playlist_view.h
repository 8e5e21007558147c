// The playlist view of one main window: the playlist tree flattened into rows (triangle, icon, name and
// the play-mode, pin and shuffle marks), the playing entry's chain kept in sticky rows, the scroll model
// and hit test, painting, mouse and key input, selection, renaming, the item actions and three icon
// loader threads. UI thread; the icon threads read the rows under the view's lock (the program-wide
// section), which is always taken before the file system's.
//
// The facets live in files of their own: playlist_view.cpp (life, metrics, reset), playlist_view_rows.cpp
// (rows, display rows, scroll ranges, hit test), playlist_view_paint.cpp (drawing),
// playlist_view_input.cpp (messages, mouse, keys, wheel, auto-scroll, drag start),
// playlist_view_select.cpp (selection and renaming), playlist_view_search.cpp (searches),
// playlist_view_actions.cpp (opening, toggles, the view's command codes) and playlist_icon_threads.cpp
// (the icon loader threads).
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "filesys/playlist/pl_item_t.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

class playlist_window_t;
class pane_host_t;

class playlist_view_t : public toolkit_window_t, public message_hook_t {
 public:
  // What lies under a point (hit_test).
  enum hit_t : int {
    hit_outside = 0,
    hit_nothing = 1,
    hit_triangle = 2,
    hit_name = 4,
    hit_rest = 5,
    hit_play_mode = 7,
    hit_pin = 8,
    hit_shuffle = 9,
  };

  // One range of icon work: the row a pass starts from and how many positions it has examined.
  struct icon_pass_t {
    int start = 0;
    int step = 0;
  };

  class load_icons_fast_thread_t;
  class load_icons_thread_t;
  class load_icons_overlay_thread_t;
  class drop_source_t;
  class drop_target_t;

  // What an opener does with the collected paths in the target window.
  using action_t = std::function<void(pane_host_t* target, path_t** paths, int count)>;

  explicit playlist_view_t(playlist_window_t* plw);
  ~playlist_view_t() override;

  void reset();
  void change_dpi(int new_dpi) override;
  // Its bitmaps of the lost device become the new device's (dx11_t::renew).
  void device_restored() override;

  // --- Rows and scrolling (playlist_view_rows.cpp).
  void update_traverse();
  void update_display();
  void update_scroll_pos();
  void update_scroll_range();
  void update_disp_name_width();
  int get_item_height() const { return text_height + 2 * margin; }
  hit_t hit_test(int x, int y, int* row) const;
  // Vertical and horizontal scroll positions (the pane's bars).
  int v_pos() const;
  int h_pos() const;
  int rows_size() const { return static_cast<int>(rows.size()); }
  int disp_size() const { return static_cast<int>(disp_rows.size()); }
  // Whether a node is a file entry (bound to a target that is no folder); on the playing chain.
  static bool is_file_entry(const pl_item_t* node);
  bool is_bold(const pl_item_t* node) const;
  // The root's extra child of this window: never renamed or deleted.
  bool is_own_node(const pl_item_t* node) const {
    return node->parent && node->parent->is_root && node->parent->temp[wid] == node;
  }
  // Whether the row at `index` belongs at a sticky edge: the playing node or a parent of a playing entry.
  bool is_sticky_row(int index) const;

  // --- Painting (playlist_view_paint.cpp).
  void on_paint_back_dc(const RECT& update);

  // --- Selection and renaming (playlist_view_select.cpp).
  void unselect_all();
  void select_items(int a, int b);
  void update_select();
  void select_item(int row);
  void selecting_by_mouse(int scrolled);
  bool is_selected(int row) const { return sel_start >= 0 && row >= sel_start && row < sel_start + sel_count; }
  void begin_edit_name();
  void end_edit_name();
  // The top-level nodes of the selection (placeholders skipped), each with a reference.
  std::vector<pl_item_t*> hold_top_level_selection() const;
  static void release_all(std::vector<pl_item_t*>& nodes);
  // The text a rename takes, or false when it is refused: line breaks removed, a backslash refused,
  // blanks and controls trimmed, empty or the same name in other letter case refused.
  static bool clean_new_name(const std::wstring& typed, const std::wstring& saved, std::wstring* out);

  // --- Input (playlist_view_input.cpp).
  void on_wm_lbuttondown(UINT message, WPARAM wparam, LPARAM lparam);
  void update_auto_scroll(int x, int y);
  void begin_drag_and_drop_source();
  void end_drag_and_drop_source(bool);
  void message_hook(MSG* msg) override;

  // --- Searches (playlist_view_search.cpp).
  // One result of the Everything tool: its folder, a backslash and its name (the name alone without a
  // folder).
  using search_result_t = std::wstring;
  // Whether `name` holds `text` without regard to case; an empty name never matches.
  static bool name_matches(const std::wstring& name, const std::wstring& text);
  // The quick search over the rows shown, from the focus row on with wrap-around.
  void search_memory(bool backward);
  // Makes the node the search hit, rebuilds the rows and selects its row.
  void search_item(pl_item_t* node);
  // The full search over the tree, inside an async operation.
  void search_full_async(bool backward);
  // Asks the Everything tool for `text` into `results`.
  static void search_start_async_nob(std::vector<search_result_t>& results, const std::wstring& text);
  bool search_async(const std::vector<search_result_t>& results, const std::wstring& text, pl_item_t* node,
                    bool* passed_start, bool backward, pl_item_t* start);

  // --- Actions (playlist_view_actions.cpp).
  int open_any(bool by_mouse, int x, int y, bool new_window, bool selection, bool target, const action_t& action);
  int toggle_shuffle(bool by_mouse, int x, int y);
  int toggle_pin(bool by_mouse, int x, int y);
  int toggle_play_mode(bool by_mouse, int x, int y);
  void toggle_shuffle(pl_item_t* node, bool in_selection);
  void toggle_pin(pl_item_t* node, bool in_selection);
  void toggle_play_mode(pl_item_t* node, bool in_selection);
  void show_popup();
  void show_item_prop();
  bool exec_command(int n);
  void on_view_command(int code);
  void open_double_click(int row, bool new_window);

  playlist_window_t* plw;
  pane_host_t* mw;
  com_ptr_t<ID2D1Bitmap> strip;  // the toolkit's 16-pixel image strip
  back_dc_t back_dc{128};
  back_dc_t marker_dc{16};  // the current-child images 40 to 42 on black, text height square each
  int marker_size = 0;      // the text height marker_dc was drawn for
  font_t font, font_bold;
  int text_height = 18;
  uint8_t is_drop_hover = 0;
  uint8_t is_drag_source = 0;
  int drop_insert_row = -1;
  int drop_into_row = -1;
  int sel_start = -1, sel_count = -1;
  std::vector<pl_item_t*> rows;       // each with a reference
  std::vector<pl_item_t*> disp_rows;  // no references
  int margin = 2, mark_width = 24, icon_size = 16, indent = 8;
  int press_hit = hit_outside, press_row = -1;
  int hover_hit = hit_outside, hover_row = -1;
  POINT press_point = {}, last_point = {-1, -1};
  int press_state = hit_outside;
  int focus_row = 0;
  uint8_t is_rubber_band = 0;
  uint8_t is_double_click = 0;
  std::unique_ptr<tooltips_t> tooltips;
  uint8_t in_scroll_band = 0;
  POINT scroll_band_point = {};
  double scroll_band_acc = 0;
  int first_normal_slot = 0, last_normal_slot = 0;
  drop_target_t* drop_target = nullptr;  // registered for the view's window; one reference
  std::unique_ptr<load_icons_fast_thread_t> load_icons_fast_thread;
  std::unique_ptr<load_icons_thread_t> load_icons_thread;
  std::unique_ptr<load_icons_overlay_thread_t> load_icons_overlay_thread;
  icon_pass_t fast_pass, icons_pass, overlay_pass;
  int icon_pass_limit = 200;
  window_t name_editor;
  uint8_t is_editing = 0;
  pl_item_t* rename_target = nullptr;  // with a reference
  std::wstring saved_name;
  pl_item_t* search_hit = nullptr;  // with a reference
  std::wstring last_search_text;
  std::vector<search_result_t> last_results;
  int wheel_rest_v = 0, wheel_dir_v = 0, wheel_rest_h = 0, wheel_dir_h = 0;
  POINT pan_start = {}, pan_start_pos = {};
  CRITICAL_SECTION* lock;

  // Timers: the slow second click starts renaming; the icon threads' repaints.
  static constexpr UINT_PTR rename_timer = 2;
  static constexpr UINT_PTR icons_timer = 10, fast_timer = 11, overlay_timer = 12;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  void on_mouse_move(int x, int y);
  void on_button_up(UINT message, WPARAM wparam, int x, int y);
  void on_key_down(WPARAM key, LPARAM flags);
  void on_wheel(bool horizontal, int delta);
  void move_focus(int target, bool down);
  void toggle_open_async(pl_item_t* node, int slot);
  void release_rename_target();
  void set_hover_tooltip(int hit, int row);
  static LRESULT CALLBACK editor_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR self);
  LRESULT on_message_name_editor(UINT message, WPARAM wparam, LPARAM lparam);
  void paint_marks(ID2D1RenderTarget* target, pl_item_t* node, int slot, int top, bool highlighted);
  void draw_strip_image(ID2D1RenderTarget* target, int cell, int left, int top);
  void restart_dead_icon_threads();
  std::wstring search_box_text() const;
  bool search_test(const std::vector<search_result_t>& results, const std::wstring& text, pl_item_t* node,
                   bool passed_start, bool backward, bool* refresh);
  static void match_real_path(const std::vector<search_result_t>& results, pl_item_t* node, bool* equal,
                              bool* prefix);
  void wake_icon_threads();
};

}  // namespace g_t
