// The image viewer's view: showing a page with the windows of decoded pictures and textures kept around
// it, the loaders' restart and the file lists told of the page. UI thread.
#include <algorithm>
#include <string>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/view_links.h"
#include "viewer/open/file_list_link.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

// Clears the pointer after the release, so a second call for the same item, as the loop in
// set_page can make, does nothing.
void drop_texture(viewer_view_t::item_t* item) {
  if (item->texture) {
    item->texture->Release();
    item->texture = nullptr;
  }
}

}  // namespace

// Page -1 means the first page, and any other index outside the list only repaints. On an empty
// list -1 still gets through and leaves page at 0, so readers of page must check it against the
// list size.
void viewer_view_t::set_page(int new_page, bool backward, bool render_now) {
  {
    lock_t l(lock);
    const int n = static_cast<int>(items.size());
    if (new_page < -1 || new_page >= n) {
      ::InvalidateRect(handle.get(), nullptr, FALSE);
      return;
    }
    if (new_page == -1) new_page = 0;

    int preload = 10, tex = 2;
    config_params_t::inst()->with_lock([&](const config_params_t& c) {
      preload = c.viewer_preload;
      tex = c.viewer_tex;
    });
    // With less than 2 the lower bound below would drop the texture of the shown page itself.
    tex = std::max(2, tex);
    // Both windows are uneven around the page: at page 20 with preload 10 and tex 2, pixels stay
    // for pages 11 to 25 and textures for 20 and 21.
    const int pixels_end = std::max(0, new_page + (preload + 1) / 2 + 1);
    const int textures_end = std::max(0, new_page + (tex + 1) / 2 + 1);
    for (int i = 0; i < n; ++i) {
      item_t* item = items[i];
      if (i <= new_page - preload || i >= pixels_end) {
        item->being_loaded = false;
        item->pixels.release();
        drop_texture(item);
      }
      if (i <= new_page - tex / 2 || i >= textures_end) drop_texture(item);
    }

    page = new_page;
    search_centre = page;
    search_step = 0;
    vw->tool->trackbar->set_pos(page, false, false);  // no notice: it would show the page again

    for (load_image_thread_t*& loader : load_image_threads) {
      // A zero timeout only asks whether the thread has ended; the reference lets the new loader
      // take the old one's slot.
      if (::WaitForSingleObject(loader->handle.get(), 0) == WAIT_OBJECT_0) {
        delete loader;
        loader = new load_image_thread_t(this);
      }
    }
    for (load_image_thread_t* loader : load_image_threads) {
      loader->boost();
      ::SetEvent(loader->event_.get());
    }
    size_search_centre = page;
    size_search_step = 0;
    // No size loader is ever made, so there is none to replace or wake.

    offset_initialised = false;
    // After a backward turn step_inside starts from the spread's second page, so further backward
    // steps go through both pages.
    second_page = backwards = backward;
    spread_srv[0].reset();
    spread_srv[1].reset();
    if (render_now) {
      render();
      ::InvalidateRect(vw->tool->hwnd(), nullptr, FALSE);
      ::UpdateWindow(vw->tool->hwnd());
      ::UpdateWindow(vw->tool->trackbar->hwnd());
    } else {
      ::InvalidateRect(handle.get(), nullptr, FALSE);
    }
    vw->update_ui();
  }
  tell_file_lists();
}

// Copies both paths under the lock and searches the lists without it.
void viewer_view_t::tell_file_lists() {
  std::wstring folder_text, page_text;
  {
    lock_t l(lock);
    if (page < 0 || page >= static_cast<int>(items.size())) return;
    folder_text = folder.path.c_str();
    page_text = items[page]->path.path.c_str();
  }
  if (!file_list_link_t::current) return;
  for_each_window_in_use([&] {
    file_list_link_t list;
    // Leaves only the lambda, so the remaining windows are still visited.
    if (!file_list_link_t::current(&list) || !list.view) return;
    if (!is_path_prefix(list.folder, folder_text.c_str())) return;
    const int index = find_file_list_item(list, page_text.c_str());
    if (index >= 0) ::PostMessageW(list.view, WM_FILELIST_SELECT_ITEM, index, 0);
  });
}

}  // namespace g_t
