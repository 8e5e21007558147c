// The image viewer's picture loaders. The constructor, the destructor and boost from set_page run on the
// UI thread; main, take, load and boost from take on the loader's own thread.
#include "viewer/open/load_image_thread.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdlib>
#include <cstring>

#include "core/base/cs.h"
#include "core/base/text_utils.h"
#include "core/base/thread_record.h"
#include "core/base/trace.h"
#include "core/clients/sandbox.h"
#include "core/settings/config_params.h"
#include "core/threads/work_mgr.h"
#include "filesys/filesys_t.h"
#include "viewer/open/picture_widen.h"
#include "viewer/pane/viewer_window.h"
#include "core/threads/thread_leave.h"

namespace g_t {

// Even steps go up from the centre and odd ones down: with centre 10 and preload 3, steps 0 to 4
// give 10, 9, 11, 8 and 12, and later steps give nothing. The candidate may lie outside the list;
// take tests for that.
bool picture_search_candidate(int k, int centre, int preload, int* candidate) {
  int i = k / 2;
  if (k % 2 == 0 && i < preload) {
    *candidate = centre + i;
    return true;
  }
  if (k % 2 == 1 && i + 1 < preload) {
    *candidate = centre - (i + 1);
    return true;
  }
  return false;
}

viewer_view_t::load_image_thread_t::load_image_thread_t(viewer_view_t* view)
    : worker_thread_t(view->work_id), view(view), owner(view->vw->mw->get_handle()) {
  ::SetThreadPriority(handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
  ::ResumeThread(handle.get());
}

// Waits here, while the fields of this class still exist, because main uses them until it ends.
viewer_view_t::load_image_thread_t::~load_image_thread_t() { wait(); }

void viewer_view_t::load_image_thread_t::main() {
  thread_record_t& me = this_thread();
  const int saved_wid = me.wid;
  const bool saved_background = me.is_background;
  me.wid = window_index_of(view->vw->mw);
  me.is_background = true;  // the hosts stay at idle priority unless boosted
  me.work_id = work_id;
  ::CoInitializeEx(nullptr, COINIT_DISABLE_OLE1DDE);
  ::OleInitialize(nullptr);
  ::InitCommonControls();
  while (running) {
    busy = false;
    ::WaitForSingleObject(event_.get(), INFINITE);
    // Both flags are read again after the wake-up, since they may have changed during the wait.
    if (!running) break;
    if (suspended) continue;
    busy = true;
    while (running) {
      bool cached = false;
      item_t* item = take(&cached);
      if (!item) break;
      load(item, cached);
    }
  }
  busy = false;
  leave_thread();  // the shell objects this thread made go before it leaves COM
  ::OleUninitialize();
  ::CoUninitialize();
  me.is_background = saved_background;
  me.wid = saved_wid;
}

viewer_view_t::item_t* viewer_view_t::load_image_thread_t::take(bool* cached) {
  const int preload = config_params_t::inst()->with_lock([](const config_params_t& c) { return c.viewer_preload; });
  lock_t l(view->lock);
  const int n = static_cast<int>(view->items.size()), centre = view->search_centre;
  // Offsets from a centre inside the list go up to n - 1 at most, so 2 * n steps are enough to
  // reach every page: with 5 pages and centre 0, step 8 gives page 4.
  while (view->search_step < 2 * n) {
    if (suspended) return nullptr;
    int candidate;
    bool has = picture_search_candidate(view->search_step, centre, preload, &candidate);
    ++view->search_step;  // shared by the four loaders, taken or not
    if (!has || candidate < 0 || candidate >= n) continue;
    item_t* item = view->items[candidate];
    if (item->texture || item->pixels.entry || item->load_failed || item->being_loaded || item->second_half)
      continue;
    // The reference keeps the item alive while load works outside the lock; load gives it back at
    // its end.
    item->add_ref();
    *cached = item->file_data.entry != nullptr;
    item->being_loaded = true;
    // Set before boost, which compares it with the shown page. boost takes the view lock again, so
    // that lock has to be re-entrant.
    current = candidate;
    boost();
    set_seq();
    return item;
  }
  return nullptr;
}

void viewer_view_t::load_image_thread_t::load(item_t* item, bool cached) {
  filesys_t* fs = filesys_t::inst();
  std::string name = wide_to_ansi(fs->get_filename_link(&item->path).c_str());

  void* bytes = nullptr;
  int size = 0;
  void* read = nullptr;  // bytes read here, freed here
  // If the cached bytes cannot be mapped, `size` stays 0 and the file is read instead.
  if (cached && (bytes = item->file_data.map()) != nullptr) size = item->file_size;
  if (!bytes) {
    read = fs->get_file_data(&item->path, &size);
    bytes = read;
  }

  BITMAPINFO* info = nullptr;
  int info_size = 0, pixel_size = 0;
  void* reply = nullptr;
  if (bytes && size > 0) reply = pool()->get_picture(owner, name.c_str(), bytes, size, &info, &info_size, &pixel_size);

  widened_picture_t picture;
  mmf_resource_t region;
  BITMAPINFOHEADER header = {};
  if (reply && info && pixel_size > 0) {
    if (widen_picture(info, info_size, reply, static_cast<size_t>(pixel_size), &picture)) {
      header = info->bmiHeader;
      header.biSize = sizeof(BITMAPINFOHEADER);
      header.biPlanes = 1;
      header.biBitCount = 32;
      header.biCompression = BI_RGB;
      header.biSizeImage = header.biXPelsPerMeter = header.biYPelsPerMeter = 0;
      header.biClrUsed = header.biClrImportant = 0;
      // The product fits an int because widen_picture refuses pictures that need more than
      // INT32_MAX bytes at 32 bits per pixel.
      const int region_size = picture.width * picture.height * 4;
      region = memory_mapped_file_t::inst().alloc(region_size);
      void* view_bits = region.map();
      if (view_bits) {
        std::memcpy(view_bits, picture.pixels, region_size);
        region.unmap();
      } else {
        region.release();
      }
    }
  }

  {
    lock_t l(view->lock);
    const bool stale = aborted || work_mgr_t::inst().is_stale();
    if (!region.entry) {
      // A failure is recorded only for a load that is not stale, because take passes over failed
      // items from then on.
      if (!stale) item->load_failed = true;
    } else if (item->pixels.entry) {
      region.release();
    } else {
      item->header = header;
      item->pixels = region;
      item->size_known = true;
      item->full_width = header.biWidth;
      item->full_height = header.biHeight;
      // Only the header is halved: a divided picture 2000 wide gets a header width of 1000, while
      // `full_width` stays 2000.
      if (item->divided) item->header.biWidth = header.biWidth / 2;
    }
    // A load that ended stale leaves the item free to be taken again once the view is active.
    if (stale && !item->pixels.entry) item->being_loaded = false;
    // The cached file bytes go whatever the outcome, so a repeated load reads the file.
    if (cached) {
      item->file_data.unmap();
      item->file_data.release();
      item->file_size = 0;
    }
    if (boosted) {
      boosted = false;
      ::SetThreadPriority(handle.get(), THREAD_PRIORITY_BELOW_NORMAL);
    }
    g_is_background = true;
    ::PostMessageW(view->handle.get(), WM_VIEWER_LOADED, 0, 0);
    // With page 4 on show this holds for 4 and 5. Both messages are posted, not sent: the view
    // lock is held here, and the UI thread may be waiting for it.
    if (view->page <= current && current < view->page + 2)
      ::PostMessageW(view->handle.get(), WM_VIEWER_SPREAD_LOADED, 0, 0);
    current = -1;
  }

  std::free(info);
  // Freed only after the copy, because for a 32-bit picture `picture.pixels` is `reply` itself;
  // `converted` is null then, which free accepts.
  std::free(reply);
  std::free(picture.converted);
  std::free(read);
  item->release();
}

void viewer_view_t::load_image_thread_t::boost() {
  lock_t l(view->lock);
  // `boosted` limits the raise to once per item; load clears it under the same lock when the item
  // is done.
  if (!boosted && (current == view->page || current == view->page + 1)) {
    boosted = true;
    ::SetThreadPriority(handle.get(), THREAD_PRIORITY_NORMAL);
    g_is_background = false;
    pool()->boost_process(this);
  }
}

}  // namespace g_t
