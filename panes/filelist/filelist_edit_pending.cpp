// The view's edit commands that the context menu runs, empty until the view's input and edit handling
// provides them (that work replaces this file).
#include "panes/filelist/filelist_view.h"

namespace g_t {

void filelist_view_t::copy_to_clipboard(path_t**, int, bool) {}
void filelist_view_t::undo() {}
void filelist_view_t::redo() {}
void filelist_view_t::create_ev_item_shortcut(path_t**, int) {}

}  // namespace g_t
