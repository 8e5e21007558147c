// The four openers behind the open commands of the file-list and playlist panes: a path by its kind, a
// path in the file list, and paths in the viewer or the player of the target window. UI thread, inside
// the async operation of the command.
#pragma once
#include "filesys/paths/path_t.h"
#include "ui/widgets/pane_host.h"

namespace g_t::pane_openers {

inline void by_kind(pane_host_t* target, path_t** paths, int) { target->open_path_async(*paths[0]); }
inline void in_filer(pane_host_t* target, path_t** paths, int) { target->open_filer_path_async(paths[0]); }
inline void in_viewer(pane_host_t* target, path_t** paths, int count) {
  target->open_viewer_paths_async(paths, count);
}
inline void in_player(pane_host_t* target, path_t** paths, int count) {
  target->open_player_paths_async(paths, count, false);
}

}  // namespace g_t::pane_openers
