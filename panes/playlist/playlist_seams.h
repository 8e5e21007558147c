// What the playlist view asks of the parts beside it that it may not include (the player of its main
// window, its message pop-up, the file list's context menu); the main program installs the answers.
// UI thread.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <functional>

#include "filesys/paths/path_t.h"

namespace g_t {

class pane_host_t;
struct pl_item_t;

struct playlist_seams_t {
  // Whether the player of window `wid` has a playback process (the playing chain's image 41, else 42).
  std::function<bool(int wid)> has_process;
  // The file list's context menu of main window `mw` for the paths.
  std::function<void(pane_host_t* mw, path_t** paths, int count)> show_context_menu;

  // The main window's message pop-up while a full search runs (it offers ESC to cancel), and whether
  // the user cancelled it by a click.
  std::function<void(pane_host_t* mw, bool show)> show_search_message;
  std::function<bool(pane_host_t* mw)> is_search_cancelled;

  // The right-button drop menu at the cursor, owned by `owner`: the chosen command, 0 for none.
  std::function<UINT(HMENU menu, HWND owner)> track_drop_menu = [](HMENU menu, HWND owner) {
    POINT p;
    ::GetCursorPos(&p);
    return static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, owner, nullptr));
  };

  // Runs the OLE drag of rows out of a view (DoDragDrop with the toolkit's drop source); the view's
  // own drag-source flag is set meanwhile.
  std::function<void(IDataObject* data, DWORD effects)> run_drag;

  static playlist_seams_t& inst() {
    static playlist_seams_t seams;
    return seams;
  }
};

}  // namespace g_t
