// A picture loader of an image-viewer view: takes the pages around the shown one, has a plug-in host
// decode them and keeps the pixels in page-file memory. Made, woken and deleted on the UI thread; main
// runs on the loader's own thread and meets the view under the view lock.
#pragma once
#include <windows.h>

#include <cstdint>

#include "core/threads/worker_thread.h"
#include "viewer/view/viewer_view.h"

namespace g_t {

// Messages a loader posts to its view.
constexpr UINT WM_VIEWER_LOADED = WM_APP + 10;        // after every item it took
constexpr UINT WM_VIEWER_SPREAD_LOADED = WM_APP + 11;  // after an item of the shown spread

// The k-th step of a loader search around `centre` reaching `preload` pages: centre, centre - 1,
// centre + 1, centre - 2, ... up to centre +- (preload - 1). False when the step has no candidate.
bool picture_search_candidate(int k, int centre, int preload, int* candidate);

struct viewer_view_t::load_image_thread_t : worker_thread_t {
  // Starts the thread below normal priority; it waits for its event.
  explicit load_image_thread_t(viewer_view_t* view);
  ~load_image_thread_t() override;
  void main() override;
  // Raises the thread and the hosts serving it while it works for the page on show. Any thread: on the UI
  // thread it clears that thread's keep-host-idle flag.
  void boost();

  viewer_view_t* view;
  bool boosted = false;
  int32_t current = -1;  // page index of the item in work

 private:
  // Under the view lock: the next item of the search, with a reference and being-loaded set; null when
  // the search is through or the loader was stopped.
  item_t* take(bool* cached);
  void load(item_t* item, bool cached);

  HWND owner;  // the main window the hosts decode for
};

}  // namespace g_t
