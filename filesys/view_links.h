// What the file system tells the main windows and their panes: the list of main windows, the
// receivers of shell change events, of playlist changes and of saved-search changes, and the overlay
// reloads. The main windows and the panes, which live in the layers above, register their answers
// here; an empty entry is a receiver that does not exist yet and is passed over. UI thread.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "filesys/shell/change_notify_t.h"

namespace g_t {

// States of a main window in the list.
constexpr int window_in_use = 0;
constexpr int window_spare = 1;
constexpr int window_being_built = 2;

struct main_window_entry_t {
  int wid;    // the window's index (g_wid)
  int state;  // window_in_use, window_spare or window_being_built
};

// Each main window holds two folder trees and two address bars: the file list's (0) and the viewer's (1).
constexpr int side_count = 2;

struct view_links_t {
  using event_fn_t = std::function<void(change_notify_t::cn_event_t*)>;
  using side_event_fn_t = std::function<void(int side, change_notify_t::cn_event_t*)>;
  using side_fn_t = std::function<void(int side)>;

  static view_links_t& inst();

  // The main windows in the order of the main window list.
  std::function<std::vector<main_window_entry_t>()> main_windows;
  // The window of the main window with index `wid` (hosts that show dialogues are owned by it).
  std::function<HWND(int wid)> window_handle;
  // A folder tree's own lock, taken before the file system's lock (null: none).
  std::function<CRITICAL_SECTION*(int side)> tree_lock;
  // The UI text of a Japanese source text (the key itself when there is none).
  std::function<const wchar_t*(const wchar_t* key)> text;

  // One shell change event, in this order: the viewer's bookmarks and the settings' profile folder
  // once, then per main window in use the file list, both trees, both address bars and the viewer,
  // and last the trees' pinned folders.
  struct shell_change_t {
    event_fn_t viewer_bookmarks;
    event_fn_t settings_profiles;
    event_fn_t filelist;
    side_event_fn_t tree;
    side_event_fn_t address;
    event_fn_t viewer;
    event_fn_t pins;
  } shell_change;

  // The playlist change fan-out: the trees' pinned playlist items once, then per main window in use
  // the file list, both trees (refreshing their playlist items and visible list, under the tree's
  // lock and the file system's), both address bars and the viewer; last every playlist pane.
  struct playlist_t {
    std::function<void()> pins;
    std::function<void()> filelist;
    side_fn_t tree;
    side_fn_t address;
    std::function<void()> viewer;
    // Per main window in use: the pane's undo and redo buttons, its rows and a repaint.
    std::function<void(bool undo_enabled, bool redo_enabled)> pane;
  } playlist;

  // A saved search was added, renamed or deleted: per main window in use the file list, both
  // address bars, then both trees (their Everything items, under the tree's lock and the file
  // system's).
  struct ev_items_t {
    std::function<void()> filelist;
    side_fn_t address;
    side_fn_t tree;
  } ev_items;

  // The overlay reload pass, per main window in use: the file list, the main address bar, both trees
  // (under the tree's lock) and the playlist pane.
  struct overlays_t {
    std::function<void()> filelist;
    std::function<void()> address;
    side_fn_t tree;
    std::function<void()> playlist;
  } overlays;
};

// Runs `fn` once per main window in use, in list order, with the thread's window index set to that
// window and the running operation marked as working for it; spare windows and windows being built
// are passed over.
void for_each_window_in_use(const std::function<void()>& fn);

// Runs `fn` under the folder tree's lock (when it has one), then the file system's.
void with_tree_locks(int side, const std::function<void()>& fn);

// The UI text of a key through the registered lookup.
const wchar_t* ui_text(const wchar_t* key);

}  // namespace g_t
