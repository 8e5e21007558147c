// The live file-list views and their answers to the file system's change fan-out, which asks per main
// window in use. UI thread.
#include <algorithm>
#include <vector>

#include "core/base/cs.h"
#include "filesys/view_links.h"
#include "panes/filelist/view/filelist_item.h"
#include "panes/filelist/view/filelist_view.h"

namespace g_t {

namespace {

std::vector<filelist_view_t*>& live_views() {
  static std::vector<filelist_view_t*> views;
  return views;
}

// The view of the running window (g_wid); null when it has none.
filelist_view_t* view_of_window() {
  for (filelist_view_t* view : live_views())
    if (window_index_of(view->mw) == g_wid) return view;
  return nullptr;
}

}  // namespace

void filelist_view_t::register_view(filelist_view_t* view) { live_views().push_back(view); }

void filelist_view_t::unregister_view(filelist_view_t* view) {
  std::vector<filelist_view_t*>& views = live_views();
  views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

void filelist_view_t::install_change_links() {
  view_links_t& links = view_links_t::inst();
  links.shell_change.filelist = [](change_notify_t::cn_event_t* ev) {
    if (filelist_view_t* view = view_of_window()) view->on_shell_change(ev);
  };
  links.playlist.filelist = [] {
    if (filelist_view_t* view = view_of_window()) view->on_update_playlist();
  };
  links.ev_items.filelist = [] {
    if (filelist_view_t* view = view_of_window()) view->on_update_ev_items();
  };
  // The overlay pass: items whose overlay may have changed load it again; the loaders are woken only
  // when one was marked.
  links.overlays.filelist = [] {
    filelist_view_t* view = view_of_window();
    if (!view) return;
    bool marked = false;
    {
      lock_t hold(view->lock);
      for (filelist_view_t::item_t* item : view->items)
        if (item->overlay > 4) {
          item->overlay_done = 0;
          marked = true;
        }
    }
    if (marked) view->update_scroll_pos();
  };
}

}  // namespace g_t
