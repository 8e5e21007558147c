// The address bar of a file-list or viewer pane: the shown path as segments behind its icon, arrow
// buttons with drop-down lists, back / forward / up, a right toolbar by the kind of path, an edit box to
// type a path, and the pane's navigation history. UI thread; `path` and the icon fields are also read
// by icon threads, under `lock`.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/async/message_hook.h"
#include "core/base/cs.h"
#include "filesys/shell/change_notify_t.h"
#include "filesys/paths/path_t.h"
#include "navigation/address_popup.h"
#include "navigation/address_suggest.h"
#include "ui/device/back_dc.h"
#include "ui/device/font.h"
#include "ui/dnd/drop_target.h"
#include "ui/dnd/statusbar.h"
#include "ui/widgets/pane_host.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/menus/toolbar.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

// Called with the path a press dragged out of the bar, before the drag loop; false skips the loop
// (tests).
extern std::function<bool(const path_t& dragged)> address_drag_out_hook;

class address_window_t : public toolkit_window_t,
                         public message_hook_t,
                         public address_popup_t::notify_t,
                         public drop_target_t::client_t {
 public:
  // The bar's IDropSource: the status bar's rules (left or right button alone, the hand for a run).
  using drop_source_t = statusbar_t::drop_source_t;

  // The parts of the address area.
  enum hit_t : int { hit_icon, hit_item, hit_arrow, hit_root_arrow, hit_omitted, hit_space, hit_none };
  struct part_t {
    hit_t hit = hit_none;
    int index = 0;
    bool operator==(const part_t& o) const { return hit == o.hit && index == o.index; }
    bool operator!=(const part_t& o) const { return !(*this == o); }
  };

  // One segment: a component of the shown path.
  struct item_t {
    std::wstring name;       // as the path parser returned it
    std::wstring path_text;  // components 0 to this one joined with "\"
    bool path_made = false;
    int width = 0;  // measured width of `name`, at most `max_item_width`
    bool truncated = false;
    int pl_seen_change = 0;
    path_t path;
    // `path`, made from `path_text` until that succeeds once.
    path_t& get_path();
  };

  // One history entry.
  struct hist_t {
    path_t path;
    bool has_root = false;
    path_t root_path;  // in a viewer: the path to focus when the entry is shown again
    int pl_seen_change = 0;
    int root_pl_seen_change = 0;
  };

  // What the bar asks of the pane that owns it. The panes sit beside the navigation code, so they hand
  // these in instead of being called by type.
  struct owner_t {
    bool viewer = false;    // a viewer pane; else a file-list pane
    HWND window = nullptr;  // takes the back, forward and up commands
    // The pane shows `path`: the file list's own set_path_async (with false), or the viewer's with
    // `mode` and `focus` (may be null). Inside an async operation.
    std::function<void(path_t* path, int mode, path_t* focus)> show_path;
    // A viewer's opened path text, whose segment is drawn marked; empty for a file list.
    std::function<std::wstring()> opened_text;
  };

  // Commands of the toolbars and what the owner panes take for back, forward and up.
  enum command_t : int {
    cmd_back = 1, cmd_forward = 2, cmd_up = 3, cmd_go = 4, cmd_expand = 5, cmd_ev_folder = 6,
    cmd_back_list = 100, cmd_forward_list = 101
  };
  static constexpr int filelist_back = 1028, filelist_forward = 1027, filelist_up = 1029;
  static constexpr int viewer_back = 2014, viewer_forward = 2013, viewer_up = 2012;
  static constexpr int editor_id = 10;

  // The icon threads (address_icons.h).
  class load_icon_thread_t;
  class load_icon_overlay_thread_t;

  // A hidden child of `parent`.
  address_window_t(pane_host_t* mw, HWND parent, owner_t owner);
  ~address_window_t() override;

  void reset();
  // Empties the edit field: a window set up for a new use shows no text typed before.
  void reinit();
  void change_dpi(int new_dpi) override;
  // Back and forward states, the Everything button's state, and a repaint of the toolbars.
  void update_ui();
  // The toolbar button of `command`: the left toolbar first, then the right one in use.
  toolbar_t::item_t* get_tl_item(int command);
  toolbar_t* right_tool() const;
  // Text height plus twice the margin.
  int get_height() const { return text_height + 2 * margin; }

  // Layout of the address area (client coordinates).
  void get_address_rect(RECT* out) const;
  int drawable_item_size() const;
  int get_x(int index) const;
  hit_t hit_test(int x, int y, int* index) const;
  void get_rect(hit_t hit, int index, RECT* out) const;
  void update_items_width();
  // One part of the drawn layout, left to right: [left, right) in client coordinates.
  struct cell_t {
    hit_t hit;
    int index;
    int left, right;
  };
  std::vector<cell_t> cells() const;

  // Navigation, each inside an async operation.
  void set_path_async(path_t shown);
  void set_root_path(path_t* root);
  void next_async();
  void prev_async();
  void up_async();
  void on_click(address_popup_t* from, path_t* chosen, int index) override;
  void on_hover(address_popup_t*, path_t*, int) override {}

  // Drag and drop (address_window_drag.cpp). The drop-target slots, screen points.
  path_t* dt_hit_test(int x, int y) override;
  void dt_drag_enter(int x, int y) override;
  void dt_drag_over(int x, int y) override;
  void dt_drag_leave() override;
  void dt_drop() override;
  // A press moved out of the bar drags its icon's or segment's path; true when a drag ran.
  bool drag_out(int x, int y);

  // Following renames and playlist edits (address_window_changes.cpp).
  void on_shell_change(change_notify_t::cn_event_t* event);
  void on_update_playlist();
  // Makes the paths of the segments that have none yet, outside the program-wide section (making one may
  // list shell folders on a pool thread, which is never waited for under it), and stores them under it.
  void make_item_paths();
  // Gives the file system's change fan-out the live bars' answers.
  static void install_change_links();
  // The segments of a path text (unmade paths).
  static std::vector<std::unique_ptr<item_t>> make_items(const std::wstring& text);
  // The change counter of a playlist entry's node; 0 for other paths. The file system's lock held.
  static int pl_change_of(const path_t& p);

  // Editing a typed path.
  void begin_edit();
  void end_edit_async();
  void message_hook(MSG* msg) override;
  LRESULT on_editor_message(UINT message, WPARAM wparam, LPARAM lparam);
  // Puts suggestion `suggest_sel` into the editor and highlights its row.
  void apply_suggestion();

  pane_host_t* mw;
  owner_t owner;
  font_t font;
  HICON icon = nullptr;
  int icon_idx = 0;
  int fast_icon_idx = 0;
  int overlay_idx = 0;
  bool overlay_done = false;
  // The icon of the shown path was loaded, with or without a result.
  bool icon_done = false;
  // Counts the shown path's changes: a load for an older path is not stored.
  unsigned path_generation = 0;
  int margin = 4;
  int arrow_width = 16;
  int max_item_width = 256;
  int text_height = 18;
  path_t path;
  std::vector<std::unique_ptr<item_t>> items;
  HWND editor = nullptr;
  part_t hover;
  part_t pressed;
  bool right_pressed = false;
  std::unique_ptr<address_popup_t> popup;
  std::unique_ptr<address_popup_t> hist_popup;
  bool editing = false;
  std::unique_ptr<tooltips_t> tooltips;
  back_dc_t back_dc{16};
  std::unique_ptr<toolbar_t> tool, tool2, tool3, tool4;
  bool can_expand = false;
  bool is_saved_search = false;
  float tool_scale = 1.0f;
  std::vector<std::unique_ptr<hist_t>> history;
  int hist_idx = -1;
  bool nav_forward = false, nav_back = false, hist_list_forward = false, hist_list_back = false;
  int drop_hover = -2;
  com_ptr_t<drop_target_t> drop_target;
  com_ptr_t<drop_source_t> drop_source;
  shadow_window_t* hover_shadow = nullptr;
  int suggest_sel = -1;
  std::unique_ptr<address_suggest_t> suggest;
  std::unique_ptr<load_icon_thread_t> load_icon_thread;
  std::unique_ptr<load_icon_overlay_thread_t> load_icon_overlay_thread;

  // address_icons.cpp. Under `lock`: forgets the icon of the old path, takes the fast index of `shown`
  // (none when null) and wakes both threads.
  void reset_icon_(path_t* shown);
  void start_icon_threads();
  void stop_icon_threads();
  void wake_overlay_thread();
  CRITICAL_SECTION* lock = cs_t::inst();

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  static LRESULT CALLBACK editor_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                      DWORD_PTR data);
  void make_toolbars();
  void on_size();
  void paint();
  void on_mouse_move(int x, int y);
  // The hover feedback of a newly hovered part: highlight, glow and the tooltip of a cut name.
  void show_hover(part_t now);
  void release_hover_shadow();
  void register_drop_target();
  // The live bars that the change fan-out reaches (address_window_changes.cpp).
  void register_bar();
  void unregister_bar();
  // Moves the drop highlight (-2 none, -1 the icon, else a segment), repainting on a change.
  void set_drop_hover(int now);
  void on_command(int command);
  void on_button_down(int x, int y, bool right);
  void on_left_up(int x, int y);
  void on_right_up(int x, int y);
  // Opens `target` in this pane's main window (the file list or the viewer, mode 0).
  void open_here_async(path_t* target);
  // Opens a copy of `target` in a new main window.
  void open_in_clone(const path_t& target);
  // Shows history entry `target` with the viewer's `mode` and moves the index there.
  void show_entry_async(int target, int mode);
  // Records a path the pane now shows.
  void set_path_(const path_t& shown);
  // The anchor of an arrow's list: the arrow at `x`, in screen coordinates.
  RECT arrow_anchor(int x) const;
  // Sets the editor's text once, checked, with a few retries.
  bool set_editor_text(const std::wstring& text);
};

}  // namespace g_t
