// What the panes of a main window (file list, playlist, viewer, player, trees, address bar) and the
// frame's own controls (pin buttons) use of the main window that holds them, so that none of them needs
// the program's main-window code, which sits above them. UI thread.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include "filesys/paths/path_t.h"
#include "ui/widgets/main_window_base.h"

namespace g_t {

class popupmenu_t;
struct path_t;
struct pl_item_t;

class pane_host_t : public main_window_base_t {
 public:
  // The main window's own rows of a pane's "メイン" and "モード" menus.
  virtual void add_main_item(popupmenu_t* menu) = 0;
  virtual void add_mode_item(popupmenu_t* menu) = 0;
  // Registers a drop target of a pane with the main window, which revokes it when it goes away.
  virtual void register_drag_drop(HWND window, IDropTarget* target) = 0;
  // Set while an OLE drag is over one of the window's drop targets.
  virtual void set_dragging(bool dragging) = 0;
  // A view that handles a click itself drops the single click that waits for its double click.
  virtual void cancel_command() {}
  // The window's drag-image helpers; null when the system has none.
  virtual IDropTargetHelper* get_drop_target_helper() const { return nullptr; }
  virtual IDragSourceHelper* get_drag_source_helper() const { return nullptr; }
  // The file list's context menu for one item at the cursor (the status bar's path pane, the address
  // bar); `from_file_list`: asked for by a part of the file-list pane.
  virtual void show_item_context_menu(path_t* path, bool from_file_list) { (void)path, (void)from_file_list; }
  // The same for a folder tree's row: the shortcut texts name the tree's commands.
  virtual void show_tree_item_context_menu(path_t* path) { (void)path; }

  // The openers the folder trees call, each inside an async operation working for this window: a path
  // by its kind, and a path in the file list, the viewer (`mode` as the viewer takes it) or the player.
  virtual void open_path_async(const path_t&) {}
  virtual void open_filer_path_async(path_t*) {}
  virtual void open_viewer_path_async(path_t*, int) {}
  virtual void open_player_path_async(path_t*, bool) {}
  // The window's playlist pane selects and shows `node` (the caller holds a reference).
  virtual void search_playlist_item(pl_item_t* node) { (void)node; }
  // The frame's title names `path` (null: none).
  virtual void set_window_text(const path_t* path) { (void)path; }
  // Shows a short message in the window's information strip.
  virtual void show_info(const wchar_t* text) { (void)text; }
  // Several paths at once in the viewer or the player (the playlist's selections).
  virtual void open_viewer_paths_async(path_t**, int) {}
  virtual void open_player_paths_async(path_t**, int, bool) {}
  // A new window in use that looks like this one; null when none can be had.
  virtual pane_host_t* clone() { return nullptr; }
  // Shows a window made by `clone`.
  virtual void show_window() {}
  // Inside an async operation: the file list's folder tree follows the folder the file list shows.
  virtual void follow_filer_tree_async(const path_t*) {}
  // Inside an async operation: the viewer's folder tree follows the folder the viewer shows.
  virtual void follow_viewer_tree_async(const path_t*) {}
  // Gives the keyboard focus to `window` 100 ms from now (a later call within that time replaces it).
  virtual void set_focus_later(HWND) {}
  // Whether one of the window's folder trees has the keyboard focus.
  virtual bool is_tree_focused() const { return false; }
  // Set while the window handles a key that auto-repeats (held down).
  virtual bool is_handling_key_repeat() const { return false; }
  // Set while the user moves or sizes the window by its frame (between WM_ENTERSIZEMOVE and
  // WM_EXITSIZEMOVE); views rebuild their buffers once, at the end.
  virtual bool is_in_size_move() const { return false; }
  // The window's layout number; the odd ones are the full-screen layouts.
  virtual int get_layout() const { return 0; }
  // The widths of the edge panels the window lays over a pane in its current layout (0 where none).
  virtual void get_edge_panel_widths(int* left, int* right) const { *left = *right = 0; }
  // Switches to layout `new_layout` (0..5: file list, viewer, player, each as window and full screen).
  virtual void change_layout(int new_layout) { (void)new_layout; }

 protected:
  ~pane_host_t() = default;
};

}  // namespace g_t
