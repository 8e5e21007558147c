// One top-level window of the main program: the frame that owns the file list, the playlist, the
// viewer, the player, two folder trees, four pin buttons, two splitters, two full-screen strips and its
// pop-up windows. Up to 16 exist; one spare is built in the background so that a new window is at hand
// at once, and a closed window becomes a spare or is destroyed. Created, used and destroyed on the UI
// thread; the list lookups (get_free_id, get_window, get_window_handle) may come from any thread.
//
// The facets live in files of their own: main_window_list.cpp (the list and ids), main_window_build.cpp
// (construction and the spare), main_window_lifetime.cpp (clone, release, reset, destruction, shutdown),
// main_window_open.cpp (opening paths), main_window_layout.cpp and main_window_bare.cpp (layouts, pins,
// full screen and its strips), main_window_size.cpp (sizes, splitters, DPI), main_window_message.cpp
// (the window procedure), main_window_commands.cpp (the command table), main_window_menus.cpp (its rows in
// the panes' menus) and main_window_shortcuts.cpp (the message hook's key and click shortcuts).
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "core/app/app_window.h"
#include "core/async/message_hook.h"
#include "core/base/com_ptr.h"
#include "core/base/cs.h"
#include "core/base/handles.h"
#include "core/main_window/layout_rules.h"
#include "core/settings/key.h"
#include "filesys/paths/path_t.h"
#include "ui/widgets/pane_host.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

class filelist_window_t;
class playlist_window_t;
class tree_window_t;
class player_window_t;
class pin_button_t;
class v_splitter1_t;
class v_splitter2_t;
class main_window_popup_t;
class info_window_t;
class sizing_window_t;
class guard_window_t;
class progress_window_t;
class message_window_t;
class menubar_t;
class statusbar_t;
class shadow_window_t;
class main_windows_t;

class main_window_t final : public message_hook_t, public pane_host_t, public request_window_t {
 public:
  // States of `window_state`.
  static constexpr int state_in_use = 0, state_spare = 1, state_building = 2, state_closing = 4;

  // Builds a window step by step (each step listed on the splash and, on the spare build's fiber, a turn
  // back to the message loop). `hidden` builds the spare and shows nothing.
  explicit main_window_t(bool hidden);
  ~main_window_t();
  main_window_t(const main_window_t&) = delete;
  main_window_t& operator=(const main_window_t&) = delete;

  // --- The list of windows (main_window_list.cpp).
  // Every window in creation order (made on first use); guarded by get_list_lock.
  static std::vector<main_window_t*>* get_list();
  // Holds the program-wide section, which guards the list's lookups.
  static lock_t get_list_lock() { return lock_t(cs_t::inst()); }
  // The smallest index 0..15 no window of the list uses (whatever its state); -1 when all are used.
  static int get_free_id();
  static main_window_t* get_window(int id);
  static HWND get_window_handle(int id);
  // The window in use marked active; else the first in use, which is then marked; null when none.
  static main_window_t* get_active_mw();
  static bool is_no_window();
  static int count_window();
  // The window for a request of the application window: a clone of the active window, or a new one in
  // use; null when no index is free.
  static main_window_t* window_for_request();
  // Gives the application window, the command line, the message loop and the settings panes their
  // main-window answers.
  static void install_seams();
  // What the settings panes make every window in use do (main_window_commands.cpp).
  static main_windows_t* windows_in_use();
  // Gives the player views their answers about titles, layouts and the windows in use.
  static void install_player_seams();

  // --- Lifetime (main_window_lifetime.cpp).
  // A window in use that looks like this one, placed beside it; null when 16 windows exist.
  main_window_t* clone() override;
  bool is_handling_key_repeat() const override { return is_key_repeat; }
  int get_layout() const override { return layout; }
  bool is_in_size_move() const override { return in_size_move; }
  // The tree's and the playlist's widths in the layout shown (96-DPI units): what lies over the edges
  // of a full-screen viewer.
  void get_edge_panel_widths(int* left, int* right) const override {
    *left = layouts[layout].left_width;
    *right = layouts[layout].right_width;
  }
  // Drops one use: the last one stores the settings and keeps the window as a spare, destroys it, or
  // (for the last window in use) ends the program.
  void release();
  // Back to the empty state before the window becomes a spare.
  void reset();
  // Prepares the window for use.
  void reinit();
  void set_window_text(const path_t* path) override;
  void show_info(const wchar_t* text) override;
  void show_window() override;
  // The file list's context menu for one item of another pane (main_window_context_menu.cpp).
  void show_item_context_menu(path_t* path, bool from_file_list) override;
  void show_tree_item_context_menu(path_t* path) override;
  // The same for the playlist pane's selected nodes.
  void show_playlist_context_menu(path_t** paths, int count);
  // Starts building a spare in the background when none exists and an index is free.
  static void preload();
  // The panes call this and change nothing.
  void enable(bool) {}

  // --- Opening paths (main_window_open.cpp); each inside an async operation working for the window.
  void open_path_async(const path_t& path) override;
  void open_filer_path_async(path_t* path) override;
  void follow_filer_tree_async(const path_t* path) override;
  void follow_viewer_tree_async(const path_t* path) override;
  void set_focus_later(HWND window) override;
  bool is_tree_focused() const override;
  void open_viewer_path_async(path_t* path, viewer_sp_mode_t mode) override;
  void open_viewer_paths_async(path_t** paths, int count) override;
  void open_player_path_async(path_t* path, bool to_viewer_on_failure) override;
  void open_player_paths_async(path_t** paths, int count, bool to_viewer_on_failure) override;
  void search_playlist_item(pl_item_t* node) override;

  // --- Layouts, pins and full screen (main_window_layout.cpp, main_window_bare.cpp).
  void change_layout(int new_layout) override;
  void fullscreen(bool on);
  tree_window_t* get_tree_window() const;
  menubar_t* get_menubar() const;
  // The status bar of the current layout's pane, and its height (the bottom strip).
  statusbar_t* get_statusbar() const;
  int get_statusbar_height() const;
  // Shows or hides the tree (or the playlist) and its splitter as the current layout's record says.
  void apply_tree_pin();
  void apply_playlist_pin();
  // Commands 15 (tree) and 16 (playlist): toggle that pin.
  static constexpr int pin_tree_command = 15, pin_playlist_command = 16;
  void toggle_pin(int command);

  // --- Sizes, splitters and DPI (main_window_size.cpp).
  void set_v_split1(int x);
  void set_v_split2(int x);
  void end_popup(HWND child);
  void update_config_params();
  // `setting_dpi`: the `dpi` setting; `new_monitor_dpi`: 0 to ask the monitor; `suggested`: the system's
  // rectangle of WM_DPICHANGED, or null.
  void change_dpi(int setting_dpi, int new_monitor_dpi, const RECT* suggested);
  void end_change_dpi() {}

  // --- Menus (main_window_menus.cpp).
  // Check marks of the pane switches and the pins in the three menu bars, then the panes refresh.
  void update_ui();
  // The shell-notification row of the three menu bars follows the setting.
  void update_main_item();
  // Only the language row of command `id` is checked in the three menu bars.
  void check_language(int id);
  void update_shortcut();
  std::vector<menubar_t*> menubars() const;

  // --- Commands (main_window_commands.cpp).
  // Runs a command of the window's own range; false for what goes on to the panes (and to the default
  // processing) as well.
  bool run_command(int command);
  // Sends a command to the visible tree, the visible playlist and the pane of the layout.
  void forward_command(WPARAM wparam, LPARAM lparam);
  // Commands 3 to 6: the system's open dialog, then the path it gave, opened as the command says.
  void open_dialog_async(int command);
  // Command 8: every window stores its state, then the program's shutdown steps, and the process ends.
  [[noreturn]] void exit_all();
  // The session ends: every window in use stores what the settings and the state files keep of it, as
  // at the program's end, and the open settings window commits its panes. Nothing closes: the program
  // runs on until Windows ends it.
  static void store_for_session_end();

  // --- Key and click shortcuts (main_window_shortcuts.cpp).
  // Looks the input up in the key bindings and sends the bound commands; true when handled.
  bool execute_command(HWND window, UINT message, WPARAM wparam, LPARAM lparam, bool from_timer);
  // Mouse buttons and the wheel: the window under the cursor lies in the frame or its fly-out host; other
  // messages: the frame or the host is the active window.
  bool is_own_message(UINT message) const;
  // Drops a single click that waits for its double click (a view handles the click itself).
  void cancel_command() override;
  void on_pending_click_timer();

  // --- pane_host_t and main_window_base_t.
  HWND get_handle() const override { return handle.get(); }
  int get_id() const override { return id; }
  int get_dpi() const override { return dpi; }
  HWND get_popup_handle() const override;
  void set_popup_locked(bool locked) override;
  void add_shown_popup(HWND window) override { popup_windows.push_back(window); }
  void add_main_item(popupmenu_t* menu) override;
  void add_mode_item(popupmenu_t* menu) override;
  void register_drag_drop(HWND window, IDropTarget* target) override;
  void set_dragging(bool dragging) override { is_dragging = dragging; }
  IDropTargetHelper* get_drop_target_helper() const override { return drop_target_helper.get(); }
  IDragSourceHelper* get_drag_source_helper() const override { return drag_source_helper.get(); }
  int window_id() const override { return id; }

  // --- The window procedure and the message hook (main_window_message.cpp).
  static LRESULT CALLBACK subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                        DWORD_PTR self);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  // A frame whose parts are still being made: the exit command goes to the window in use; a close (and
  // an exit while no window is in use) waits until the frame is built when the frame is shown, and is
  // refused for the hidden spare; everything else gets the default processing.
  LRESULT on_message_unmade(UINT message, WPARAM wparam, LPARAM lparam);
  void message_hook(MSG* msg) override;

  std::atomic<LONG> use_count{1};
  bool is_closing = false;
  window_t handle;
  int id = -1;
  int monitor_dpi = 96;
  int dpi = 96;
  std::unique_ptr<v_splitter1_t> v_splitter1;
  std::unique_ptr<v_splitter2_t> v_splitter2;
  std::unique_ptr<filelist_window_t> filelist_window;
  std::unique_ptr<playlist_window_t> playlist_window;
  std::unique_ptr<tree_window_t> f_tree_window, v_tree_window;
  std::unique_ptr<viewer_window_t> viewer_window;
  std::unique_ptr<player_window_t> player_window;
  std::unique_ptr<pin_button_t> tree_pin, playlist_pin, viewer_pin, player_pin;
  int pin_size = 32;
  int split_width = 4;
  layout_record_t layouts[layouts_total];
  int layout = 0;
  std::unique_ptr<main_window_popup_t> popup;
  std::unique_ptr<info_window_t> info_window;
  std::unique_ptr<sizing_window_t> sizing_window;
  std::unique_ptr<guard_window_t> guard_window;
  std::unique_ptr<progress_window_t> progress_window;
  std::unique_ptr<message_window_t> message_window;
  shadow_window_t* message_shadow = nullptr;  // around the cancel bar while the pointer is over it
  window_t top_wnd, bottom_wnd;
  RECT normal_rect = {0, 0, 640, 480};
  int normal_show = 0;
  bool is_active = false;
  bool in_size_move = false;
  bool alt_consumed = true;
  bool is_dragging = false;
  bool is_key_repeat = false;
  bool has_pending_click = false;
  HWND dblclk_hwnd = nullptr;
  struct pending_click_t {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } pending_click = {};
  int wheel_accum = 0, wheel_dir = 0;
  // Timer 1 of the frame: the single click that waits for its double click.
  static constexpr UINT_PTR pending_click_timer = 1;
  std::vector<HWND> popup_windows;
  com_ptr_t<IDragSourceHelper> drag_source_helper;
  com_ptr_t<IDropTargetHelper> drop_target_helper;
  std::vector<std::pair<HWND, IDropTarget*>> drop_targets;
  int window_state = state_building;
  bool layout_applied = false;
  // The panes and pop-up windows exist; until then the window procedure answers only the frame's messages.
  bool parts_made = false;
  // What reached a shown frame before its parts existed, posted again once it is built.
  bool close_deferred = false, exit_deferred = false;

 private:
  // main_window_build.cpp
  void create_frame(bool hidden);
  void create_parts();
  // Runs the spare build in progress to its end at once (a request takes its window).
  static void finish_spare_build();
  // main_window_lifetime.cpp
  [[noreturn]] void shutdown();
  void destroy_async();
  // main_window_layout.cpp
  void deactivate_pane(int kind);
  void activate_pane(int kind);
  void restore_bare_parts();
  void lend_bare_parts(int new_layout);

  void show_layout_panes(int for_layout);
  void restore_focus(HWND focus);
  void on_pin_command(WPARAM code, pin_button_t* pin);
  void show_pin_flyout(pin_button_t* pin);
  // main_window_bare.cpp
  void bare_layout_hook(MSG* msg);
  int top_strip_height(int width) const;
  int bottom_strip_height(int width) const;
  void show_top_strip();
  void show_bottom_strip();
  // main_window_size.cpp
  void on_size();
  void size_bare_layout();
  void on_enter_size_move();
  void on_exit_size_move();
  void send_size();
  void fit_to_monitor();
  // main_window_message.cpp
  void keep_wait_window_on_view();
  // The windows on threads of their own and the information bar follow the frame.
  void follow_frame();
  // main_window_shortcuts.cpp
  bool waits_for_double_click(const key_t& input) const;
  bool is_accept_key_shortcut(const key_t& input) const;
  bool is_accept_click_shortcut(HWND window, UINT message, WPARAM wparam, LPARAM lparam, POINT screen) const;
  // main_window_open.cpp
  template <class Load>
  void switch_pane_async(int target_kind, Load load);
};

// The layout of kind `kind` (0 file list, 1 viewer, 2 player) with the full-screen bit of `layout`.
inline int layout_of_kind(int layout, int kind) { return (layout & 1) + 2 * kind; }

}  // namespace g_t
