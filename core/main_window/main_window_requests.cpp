// What the main windows answer to the rest of the program: the application window's requests for a
// window, the command line's open requests, the message loop's failure notice and the async operations'
// busy indicators. UI thread.
#include "core/app/cmd_line.h"
#include "core/app/explorer_window.h"
#include "core/async/a_sync.h"
#include "core/async/message_loop.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/main_window/message_window.h"
#include "core/main_window/progress_window.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "filesys/view_links.h"
#include "navigation/address_window.h"
#include "navigation/tree_view.h"
#include "panes/filelist/pane/context_menu.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_links.h"
#include "panes/playlist/playlist_seams.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"
#include "player/view/ch_div_folder.h"
#include "player/view/player_seams.h"
#include "player/view/player_view.h"
#include "player/pane/player_window.h"
#include "settings/frame/main_windows.h"
#include "settings/profiles/profile_name_lists.h"
#include "ui/device/language.h"
#include "ui/widgets/controls/scrollbar.h"
#include "viewer/open/file_list_link.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

namespace {

// Opens what a command line asks for in the window for a request. The operation may run on after this
// returns: it holds its own copies of the window pointer and the paths.
void open_request(open_request_t&& request) {
  if (request.default_open) {
    app_window_t::default_open();
    return;
  }
  main_window_t* mw = main_window_t::window_for_request();
  if (!mw) return;
  wid_scope_t scope(mw->id);
  std::vector<path_t> paths = std::move(request.paths);
  switch (request.mode) {
    case cmd_mode_t::none:
      a_sync(1, false) << [mw, paths] {
        mw->open_path_async(paths.front());
        mw->show_window();
      };
      break;
    case cmd_mode_t::filer:
      a_sync(1, false) << [mw, paths]() mutable {
        mw->open_filer_path_async(&paths.front());
        mw->show_window();
      };
      break;
    case cmd_mode_t::viewer:
      a_sync(1, false) << [mw, paths]() mutable {
        std::vector<path_t*> list;
        for (path_t& p : paths) list.push_back(&p);
        mw->open_viewer_paths_async(list.data(), static_cast<int>(list.size()));
        mw->show_window();
      };
      break;
    case cmd_mode_t::player:
      a_sync(1, false) << [mw, paths]() mutable {
        std::vector<path_t*> list;
        for (path_t& p : paths) list.push_back(&p);
        mw->open_player_paths_async(list.data(), static_cast<int>(list.size()), false);
      };
      mw->show_window();
      break;
  }
}

// The file list undoes and redoes shell file operations through the hidden shell-undo window, made on
// the first undo.
filelist_view_t::shell_undo_t shell_undo() {
  explorer_window_t* shell = explorer_window_t::inst();
  filelist_view_t::shell_undo_t undo;
  undo.top = shell->handle();
  undo.keys = shell->browser_window;
  undo.translate = [shell](MSG* msg) {
    return shell->events && shell->events->view ? shell->events->view->TranslateAccelerator(msg) : S_FALSE;
  };
  return undo;
}

}  // namespace

// Everything the layers below ask of the main windows is installed here, in one place, so that the
// program and the main-window test programs run with the same links.
void main_window_t::install_seams() {
  app_window_t::set_window_for_request([]() -> request_window_t* { return window_for_request(); });
  set_open_request_handler(open_request);
  main_windows_t::set(windows_in_use());
  // The profile folder's watch keeps the open settings window's profile lists and editors in step.
  ch_div_folder_seams_t& profile_folder = ch_div_folder_seams_t::inst();
  profile_folder.profile_name_lists = open_profile_name_lists;
  profile_folder.update_profile_editors = update_open_profile_editors;
  view_links_t& links = view_links_t::inst();
  links.main_windows = [] {
    std::vector<main_window_entry_t> entries;
    lock_t l = get_list_lock();
    for (main_window_t* w : *get_list()) entries.push_back({w->id, w->window_state});
    return entries;
  };
  // Plug-in hosts that show a dialogue are owned by the window they work for; any thread asks.
  links.window_handle = [](int wid) { return get_window_handle(wid); };
  // Undo names and mark tooltips in the user's language.
  links.text = [](const wchar_t* key) { return language_t::inst()->get_text(key); };
  // The trees' items are guarded by the program-wide section, as the rest of the windows' state is.
  links.tree_lock = [](int) { return cs_t::inst(); };
  // The panes follow shell, playlist, saved-search and overlay changes.
  tree_view_t::install_change_links();
  address_window_t::install_change_links();
  viewer_view_t::install_change_links();
  filelist_view_t::install_change_links();
  filelist_view_t::get_shell_undo = shell_undo;
  // The viewer takes the pages of a picture opened from the file list in the list's order, and selects
  // its page in the file list of every window in use. The items belong to the UI thread, as the viewer's
  // readers do.
  file_list_link_t::current = [](file_list_link_t* out) {
    main_window_t* w = get_window(g_wid);
    if (!w || !w->filelist_window || !w->filelist_window->view) return false;
    filelist_view_t* view = w->filelist_window->view.get();
    out->view = view->hwnd();
    out->folder = view->path.path.c_str();
    out->count = static_cast<int>(view->items.size());
    out->item = [view](int index) -> const path_t* {
      return index >= 0 && index < static_cast<int>(view->items.size()) ? &view->items[index]->path : nullptr;
    };
    out->item_path = [view](int index) -> const wchar_t* {
      return index >= 0 && index < static_cast<int>(view->items.size()) ? view->items[index]->path.path.c_str()
                                                                        : nullptr;
    };
    out->sorted_by_column = view->sorted_column >= 0;
    return true;
  };
  install_player_seams();
  set_loop_failure_notice([](const wchar_t* key) { info_window_t::info(language_t::inst()->get_text(key)); });
  // An operation's blocking calls keep the busy indicator of every window it works for.
  set_progress_link([](int wid, fiber_t* f, bool attach) {
    main_window_t* w = get_window(wid);
    if (!w || w->window_state == state_building || !w->progress_window) return;
    if (attach)
      w->progress_window->attach(f);
    else
      w->progress_window->detach(f);
  });
}

void main_window_t::install_player_seams() {
  player_seams_t& seams = player_seams_t::inst();
  seams.set_window_text = [](int wid, path_t* path) {
    if (main_window_t* w = get_window(wid)) w->set_window_text(path);
  };
  seams.leave_full_screen = [](int wid) {
    main_window_t* w = get_window(wid);
    if (w && w->layout == 5) w->change_layout(4);
  };
  seams.update_traverse = update_traverse_all;
  seams.clear_find_playing_mark = clear_find_playing_mark;
  // Each window's playlist view shows what its player plays, and whether a process plays it. The shuffle
  // and the pane's "find the playing item" take the node with a reference, under the view's own lock.
  for (int wid = 0; wid < MAX_WINDOW; ++wid) {
    pl_window_links_t::set_playing_node(wid, [wid]() -> const pl_item_t* {
      main_window_t* w = get_window(wid);
      return w && w->player_window ? w->player_window->view->current_item : nullptr;
    });
    pl_window_links_t::set_playing_node_held(wid, [wid]() -> pl_item_t* {
      main_window_t* w = get_window(wid);
      if (!w || !w->player_window) return nullptr;
      player_view_t* view = w->player_window->view.get();
      lock_t l(view->lock);
      pl_item_t* node = view->current_item;
      if (node) node->ref_count.fetch_add(1);
      return node;
    });
  }
  playlist_seams_t::inst().has_process = [](int wid) {
    main_window_t* w = get_window(wid);
    return w && w->player_window && w->player_window->view->process != nullptr;
  };
  // The playlist's full search shows the window's message pop-up, whose click cancels it.
  playlist_seams_t::inst().show_search_message = [](pane_host_t* host, bool show) {
    main_window_t* w = get_window(host->get_id());
    if (!w || !w->message_window) return;
    if (show)
      w->message_window->show(0);
    else
      w->message_window->hide();
  };
  playlist_seams_t::inst().show_context_menu = [](pane_host_t* host, path_t** paths, int count) {
    if (main_window_t* w = get_window(host->get_id())) w->show_playlist_context_menu(paths, count);
  };
  // The context menu's playlist entries act on the window's playlist pane.
  context_menu::playlist_links_t& menu_links = context_menu::playlist_links_t::inst();
  menu_links.search_item = [](pane_host_t* host, pl_item_t* node) {
    main_window_t* w = get_window(host->get_id());
    if (w && w->playlist_window) w->playlist_window->view->search_item(node);
  };
  menu_links.follow_opened = [](pane_host_t* host, pl_item_t* parent, int disp_row) {
    main_window_t* w = get_window(host->get_id());
    if (!w || !w->playlist_window) return;
    playlist_view_t* view = w->playlist_window->view.get();
    view->update_traverse();
    w->playlist_window->v_scrollbar->set_pos(parent->view[host->get_id()].row - disp_row, false);
  };
  menu_links.select_node = [](pane_host_t* host, pl_item_t* node) {
    main_window_t* w = get_window(host->get_id());
    if (!w || !w->playlist_window) return;
    playlist_view_t* view = w->playlist_window->view.get();
    for (int row = 0; row < view->rows_size(); ++row)
      if (view->rows[static_cast<size_t>(row)] == node) view->select_item(row);
  };
  playlist_seams_t::inst().is_search_cancelled = [](pane_host_t* host) {
    main_window_t* w = get_window(host->get_id());
    return w && w->message_window && w->message_window->cancelled.load();
  };
  view_links_t::inst().shell_change.settings_profiles = on_shell_change_ch_div;
  seams.for_each_view = [](const std::function<void(player_view_t*)>& f) {
    std::vector<main_window_t*> in_use;
    {
      lock_t l = get_list_lock();
      for (main_window_t* w : *get_list())
        if (w->window_state == state_in_use) in_use.push_back(w);
    }
    for (main_window_t* w : in_use) {
      wid_scope_t scope(w->id);
      f(w->player_window->view.get());
    }
  };
}

}  // namespace g_t
