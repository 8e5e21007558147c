// The items' context menu: the program's own entries joined to the shell's. UI thread.
#include "panes/filelist/filelist_view.h"

namespace g_t {

void filelist_view_t::show_context_menu(path_t**, int, bool, bool, bool, bool) {}

}  // namespace g_t
