// What the playlist view asks of the parts beside it that it may not include (the player of its main
// window, the file list's context menu, the item properties dialog); the main program installs the
// answers. UI thread.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <functional>

#include "filesys/path_t.h"

namespace g_t {

class pane_host_t;
struct pl_item_t;

struct playlist_seams_t {
  // Whether the player of window `wid` has a playback process (the playing chain's image 41, else 42).
  std::function<bool(int wid)> has_process = [](int) { return false; };
  // The file list's context menu of main window `mw` for the paths.
  std::function<void(pane_host_t* mw, path_t** paths, int count)> show_context_menu = [](pane_host_t*, path_t**,
                                                                                         int) {};
  // The modal properties dialog of a node.
  std::function<void(pane_host_t* mw, pl_item_t* node)> show_item_prop = [](pane_host_t*, pl_item_t*) {};

  // Runs the OLE drag of rows out of a view (DoDragDrop with the toolkit's drop source); the view's
  // own drag-source flag is set meanwhile.
  std::function<void(IDataObject* data, DWORD effects)> run_drag;

  static playlist_seams_t& inst() {
    static playlist_seams_t seams;
    return seams;
  }
};

}  // namespace g_t
