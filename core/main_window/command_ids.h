// Command ids: the main window's own commands and the ranges that the panes own. A key or click binding
// goes to the owner of its command's range. Any thread.
#pragma once

namespace g_t::command_id {

// The main window's range.
constexpr int main_first = 3, main_last = 998;
constexpr int open_by_kind = 3;     // a folder chosen in the open dialog, opened by its kind
constexpr int open_in_filer = 4;    // a folder chosen in the open dialog, in the file list
constexpr int open_in_viewer = 5;   // a folder chosen in the open dialog, in the viewer
constexpr int open_in_player = 6;   // a file chosen in the open dialog, in the player
constexpr int close_window = 7;
constexpr int exit_program = 8;
constexpr int version = 9;
constexpr int settings = 10;
constexpr int play_pause = 11;      // the panes' business
constexpr int volume_up = 12;
constexpr int volume_down = 13;
constexpr int mute = 14;
constexpr int tree_pin = 15;
constexpr int playlist_pin = 16;
constexpr int external_first = 17;  // external command slot id - 17
constexpr int external_last = 32;
constexpr int change_notify = 33;
constexpr int new_window = 35;      // key bindings store this id
// Language file number id - language_first; a range no other command shares.
constexpr int language_first = 700, language_last = 998;

// The panes' ranges.
constexpr int filelist_first = 1001, filelist_last = 1998;
constexpr int viewer_first = 2001, viewer_last = 2998;
constexpr int player_first = 3001, player_last = 3998;
constexpr int tree_first = 4001, tree_last = 4998;
constexpr int playlist_first = 5001, playlist_last = 5028;

// The pane-switch rows of the panes' "モード" menus (file list, viewer, player in each pane's range).
constexpr int show_filer[] = {1001, 2001, 3001};
constexpr int show_viewer[] = {1002, 2002, 3002};
constexpr int show_player[] = {1003, 2003, 3003};

inline bool in_range(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace g_t::command_id
