// The view's clipboard and shell-undo entry points that the pane's edit commands call, doing nothing
// until the view's own clipboard and undo handling takes their place (then this file goes). UI thread.
#include "panes/filelist/filelist_view.h"

namespace g_t {

void filelist_view_t::copy_to_clipboard(path_t**, int, bool) {}
void filelist_view_t::paste_from_clipboard(path_t*) {}
void filelist_view_t::undo() {}
void filelist_view_t::redo() {}

}  // namespace g_t
