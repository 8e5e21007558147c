// The live playlist views, one per main window, and the answers they give the file system: a playlist
// change rebuilds the rows of the window's view, and the view's search hit is shown by the tree walk.
// UI thread.
#pragma once
#include <functional>

namespace g_t {

class playlist_view_t;

void register_playlist_view(playlist_view_t* view);
void unregister_playlist_view(playlist_view_t* view);
// The live view of main window `wid`; null when none.
playlist_view_t* playlist_view_of(int wid);
// Rebuilds the rows of every live view, each with the thread's window index set to its window.
void update_traverse_all();
// Clears the check mark of the "find the playing item" button (5026) of window `wid`'s pane and redraws
// its toolbar; nothing without a live view.
void clear_find_playing_mark(int wid);

}  // namespace g_t
