// The other panes' context menus are the file list's: the status bar, the address bar, the folder
// trees and the playlist pane show theirs through this window's file-list view. UI thread.
#include "core/main_window/main_window.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"

namespace g_t {

void main_window_t::show_item_context_menu(path_t* path, bool from_file_list) {
  if (filelist_window && filelist_window->view)
    filelist_window->view->show_context_menu(&path, 1, false, from_file_list, false, false);
}

void main_window_t::show_tree_item_context_menu(path_t* path) {
  if (filelist_window && filelist_window->view)
    filelist_window->view->show_context_menu(&path, 1, false, false, true, false);
}

void main_window_t::show_playlist_context_menu(path_t** paths, int count) {
  if (filelist_window && filelist_window->view)
    filelist_window->view->show_context_menu(paths, count, false, false, false, true);
}

}  // namespace g_t
