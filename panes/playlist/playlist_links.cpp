// The live playlist views and the file system's questions to them. UI thread.
#include "panes/playlist/playlist_links.h"

#include <algorithm>
#include <vector>

#include "core/async/wid_scope.h"
#include "core/base/thread_record.h"
#include "filesys/pl_window_links.h"
#include "filesys/view_links.h"
#include "panes/playlist/playlist_view.h"

namespace g_t {

namespace {

std::vector<playlist_view_t*>& live() {
  static std::vector<playlist_view_t*> views;
  return views;
}

}  // namespace

void register_playlist_view(playlist_view_t* view) {
  live().push_back(view);
  view_links_t::playlist_t& to = view_links_t::inst().playlist;
  if (!to.pane)
    to.pane = [](bool, bool) {
      if (playlist_view_t* v = playlist_view_of(g_wid)) v->update_traverse();
    };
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
  if (view->wid >= 0 && view->wid < MAX_WINDOW && !playlist_view_of(view->wid))
    pl_window_links_t::set_search_hit(view->wid, nullptr);
}

playlist_view_t* playlist_view_of(int wid) {
  for (playlist_view_t* v : live())
    if (v->wid == wid) return v;
  return nullptr;
}

void update_traverse_all() {
  const std::vector<playlist_view_t*> views = live();
  for (playlist_view_t* v : views) {
    wid_scope_t scope(v->wid);
    v->update_traverse();
  }
}

}  // namespace g_t
