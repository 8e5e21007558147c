// What the player view asks of the main windows above it (titles, layouts, the playlist views, the
// list of windows in use); the main windows install the answers. Every answer starts empty and callers
// pass an empty one over, so a test can tell an answer nobody installed. UI thread.
#pragma once
#include <functional>

#include "filesys/paths/path_t.h"

namespace g_t {

class player_view_t;

struct player_seams_t {
  // Main window `wid` shows `path` (null: nothing) in its title.
  std::function<void(int wid, path_t* path)> set_window_text;
  // Main window `wid` leaves the full-screen player layout for the plain one, when it shows it.
  std::function<void(int wid)> leave_full_screen;
  // Every main window in use rebuilds its playlist view's rows.
  std::function<void()> update_traverse;
  // Main window `wid`'s playlist pane clears the check mark of its "find the playing item" button.
  std::function<void(int wid)> clear_find_playing_mark;
  // Calls `f` with the player view of every main window in use, the thread's window index set to it.
  std::function<void(const std::function<void(player_view_t*)>& f)> for_each_view;

  static player_seams_t& inst() {
    static player_seams_t seams;
    return seams;
  }
};

}  // namespace g_t
