// The live playlist views and the file system's questions to them. UI thread.
#include "panes/playlist/playlist_links.h"

#include <algorithm>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/thread_record.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "filesys/view_links.h"
#include "panes/playlist/playlist_tool_window.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"

namespace g_t {

namespace {

// Keeps the list of live views and connects them to the file system's callbacks. Registering a
// view adds it to the list, installs the shared callbacks if they are not there yet and sets the
// search-hit callback of its window. The callbacks hold no view pointer; they look the view up by
// window index on each call, so they do nothing or give null once it is unregistered. A view must
// therefore be unregistered before it is destroyed.
std::vector<playlist_view_t*>& live() {
  static std::vector<playlist_view_t*> views;
  return views;
}

// The pane's undo and redo buttons (5014, 5015) follow the playlist's undo list.
void set_undo_buttons(playlist_view_t* view, bool undo_enabled, bool redo_enabled) {
  playlist_tool_window_t* strip = view->plw ? view->plw->pltw.get() : nullptr;
  if (!strip || !strip->toolbar1) return;
  for (toolbar_t::item_t& item : strip->toolbar1->items) {
    if (item.id == 5014) item.state = undo_enabled ? 0 : -1;
    if (item.id == 5015) item.state = redo_enabled ? 0 : -1;
  }
  ::InvalidateRect(strip->toolbar1->hwnd(), nullptr, FALSE);
}

}  // namespace

void register_playlist_view(playlist_view_t* view) {
  live().push_back(view);
  view_links_t& links = view_links_t::inst();
  if (!links.playlist.pane)
    links.playlist.pane = [](bool undo_enabled, bool redo_enabled) {
      // One callback serves all windows, so the caller must have set the thread's window index to
      // the window it means.
      playlist_view_t* v = playlist_view_of(g_wid);
      if (!v) return;
      set_undo_buttons(v, undo_enabled, redo_enabled);
      v->update_traverse();
      ::InvalidateRect(v->hwnd(), nullptr, FALSE);
    };
  // The overlay pass: the visible rows load their overlays again.
  if (!links.overlays.playlist)
    links.overlays.playlist = [] {
      if (playlist_view_t* v = playlist_view_of(g_wid)) v->update_scroll_pos();
    };
  // A pane made after the last playlist command shows the undo list as it is.
  bool undo_enabled, redo_enabled;
  filesys_t::inst()->get_undo_states(&undo_enabled, &redo_enabled);
  set_undo_buttons(view, undo_enabled, redo_enabled);
  const int wid = view->wid;
  if (wid >= 0 && wid < MAX_WINDOW)
    pl_window_links_t::set_search_hit(wid, [wid]() -> const pl_item_t* {
      playlist_view_t* v = playlist_view_of(wid);
      return v ? v->search_hit : nullptr;
    });
}

void unregister_playlist_view(playlist_view_t* view) {
  auto& views = live();
  views.erase(std::remove(views.begin(), views.end(), view), views.end());
  // Tested after the removal: if another view of the same window is still registered, for example
  // a replacement made first, the callback stays for it.
  if (view->wid >= 0 && view->wid < MAX_WINDOW && !playlist_view_of(view->wid))
    pl_window_links_t::set_search_hit(view->wid, nullptr);
}

playlist_view_t* playlist_view_of(int wid) {
  // If two views share a window index, the one registered first is found.
  for (playlist_view_t* v : live())
    if (v->wid == wid) return v;
  return nullptr;
}

void update_traverse_all() {
  // Walks a copy, so a view registered or unregistered during a rebuild does not invalidate the
  // iteration.
  const std::vector<playlist_view_t*> views = live();
  for (playlist_view_t* v : views) {
    wid_scope_t scope(v->wid);
    v->update_traverse();
  }
}

void clear_find_playing_mark(int wid) {
  playlist_view_t* view = playlist_view_of(wid);
  playlist_tool_window_t* strip = view && view->plw ? view->plw->pltw.get() : nullptr;
  if (!strip || !strip->toolbar1) return;
  // Only a checked button (1) goes to 0; a disabled one (-1) keeps its state.
  for (toolbar_t::item_t& item : strip->toolbar1->items)
    if (item.id == 5026 && item.state == 1) item.state = 0;
  ::InvalidateRect(strip->toolbar1->hwnd(), nullptr, FALSE);
}

}  // namespace g_t
