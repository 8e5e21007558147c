// The file-list view's thumbnail loaders: several share one walk over the items near the shown part and
// each asks the file system for one picture at a time. The body runs on the loader's own thread; it
// reads `view` only under its own hold of the lock, since the view may go while a decode runs.
#include <algorithm>
#include <climits>

#include "core/threads/work_mgr.h"
#include "panes/filelist/loaders/filelist_loaders.h"

namespace g_t {

filelist_view_t::load_thumb_thread_t::load_thumb_thread_t(filelist_view_t* view)
    : loader_t(view, thumb_worker, true, true) {
  start();
}

filelist_view_t::load_thumb_thread_t::~load_thumb_thread_t() { wait(); }

bool filelist_view_t::load_thumb_thread_t::batch() {
  item_t* item = nullptr;
  int index = -1, request = 0, max_height = 16384;
  path_t path;
  {
    lock_t own(lock);
    if (!view || suspended || !running) return false;
    lock_t hold(view->lock);
    filelist_view_t* v = view;
    if (v->mode != icon_mode || v->thumb_size < 64 || v->items.empty()) return false;
    request = thumb_request_size(v->thumb_size);
    if (v->thumb_size >= 256 && v->thumb_count != -1)
      max_height = std::max(1, v->client_height - 2 * (v->margin + 2 * (v->line_height + v->spacing)));
    walk(v->thumb_scan, false, INT_MAX, v->thumb_range, true, [&](item_t* it, int i) {
      if (it->thumb_loaded_size == request || it->thumb_claim == request) return true;
      item = it;
      index = i;
      return false;
    });
    if (!item || suspended) return false;
    item->add_use();
    item->thumb_claim = request;
    path = item->path;
    set_seq();
  }

  int w = 0, h = 0;
  mmf_resource_t picture;
  if (on_load("thumb", path, request)) picture = filesys_t::inst()->get_thumb(&path, request, max_height, &w, &h, true);
  if (w == 0 || h == 0) picture.release();

  bool go_on = true;
  {
    lock_t own(lock);
    if (!view) {
      // The view went (or dropped this loader) during the decode: the item is still ours to touch, and
      // a claim nobody will finish would keep it from ever being loaded.
      picture.release();
      if (item->thumb_claim == request) item->thumb_claim = 0;
      go_on = false;
    } else {
      lock_t hold(view->lock);
      filelist_view_t* v = view;
      const bool wanted = v->mode == icon_mode && thumb_request_size(v->thumb_size) == request;
      if (wanted && picture.entry) {
        item->thumb_w = w;
        item->thumb_h = h;
        item->thumb.release();
        item->thumb = picture;
        item->thumb_loaded_size = request;
        item->thumb_is_new = 1;
        report(index);
      } else {
        picture.release();
      }
      if (aborted) {
        item->thumb_claim = 0;
        if (work_mgr_t::inst().get_seq(work_id) == seq) {
          // Refused while the work is current (a host ended under it): the walk starts over so the
          // item is taken again.
          v->thumb_scan.step = 0;
          for (load_thumb_thread_t* t : v->load_thumb_threads) ::SetEvent(t->event_.get());
        } else {
          // Stale: every retry would be refused too until the listing lands, and whatever makes the
          // work current again wakes the loaders.
          go_on = false;
        }
      }
    }
  }
  item->release();
  return go_on;
}

}  // namespace g_t
