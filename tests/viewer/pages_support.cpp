// A viewer pane with a built page list and stopped loaders. UI thread of the test.
#include "tests/viewer/pages_support.h"

#include <algorithm>
#include <cstdio>

#include "core/base/cs.h"
#include "tests/support/ui_test_support.h"
#include "viewer/pane/viewer_texts.h"
#include "viewer/pane/viewer_window.h"

namespace g_t::test {

// Builds a viewer pane around a page list that needs no picture files. The view is placed and its
// worker thread suspended before a list exists, so sizes stay as the test gave them. Building
// replaces the items under the view's lock and then shows a page, while options and zoom go
// through the pane's own controls. The destructor puts the page mode back to auto and the other
// options off.
pages_run_t::pages_run_t(int width, int height) {
  place_view(width, height);
  view()->suspend_worker_thread();
}

pages_run_t::~pages_run_t() { options(g_t::page_mode_auto); }

std::wstring pages_run_t::page_path(int i) {
  wchar_t text[64];
  std::swprintf(text, 64, L"C:\\book\\%03d.png", i);
  return text;
}

void pages_run_t::build(const std::vector<page_t>& pages, int page) {
  g_t::viewer_view_t* v = view();
  {
    g_t::lock_t l(v->lock);
    for (g_t::viewer_view_t::item_t* item : v->items) item->release();
    v->items.clear();
    v->folder.path = L"C:\\book";
    for (size_t i = 0; i < pages.size(); ++i) {
      g_t::path_t path;
      path.path = page_path(static_cast<int>(i)).c_str();
      auto* item = new g_t::viewer_view_t::item_t(path);
      item->page_number = static_cast<int>(i);
      if (pages[i].state == page_t::known) {
        item->size_known = true;
        item->header.biWidth = item->full_width = pages[i].w;
        item->header.biHeight = item->full_height = pages[i].h;
      }
      item->load_failed = pages[i].state == page_t::failed;
      v->items.push_back(item);
    }
    v->undivided_count = static_cast<int>(pages.size());
    // Turns and folder walks left from the list before would otherwise be counted for the new one.
    v->pending_turns = 0;
    v->walk_asked = 0;
    // An empty list still gets a track bar of size 1.
    pane->tool->trackbar->set_size(std::max<int>(1, static_cast<int>(pages.size())));
  }
  // The page is set after the block above has released the lock, with the whole list in place.
  v->set_page(page, false, false);
}

void pages_run_t::options(int page_mode, bool right_to_left, bool cover_alone, bool divide) {
  for (int mode : {g_t::page_mode_auto, g_t::page_mode_single, g_t::page_mode_spread})
    set_option(pane.get(), mode, mode == page_mode ? 1 : 0);
  set_option(pane.get(), g_t::v_right_to_left, right_to_left ? 1 : 0);
  set_option(pane.get(), g_t::v_left_to_right, right_to_left ? 0 : 1);
  set_option(pane.get(), g_t::v_cover_one_page, cover_alone ? 1 : 0);
  set_option(pane.get(), g_t::v_div_page, divide ? 1 : 0);
}

void pages_run_t::zoom(int percent) {
  set_option(pane.get(), g_t::v_big_fit, 0);
  // Position 3 is used when the percentage is not in the table, which includes -1, the plain fit.
  int pos = 3;
  for (int i = 0; i < g_t::image_zoom_count; ++i)
    if (g_t::image_zoom_levels[i] == percent) pos = i;
  set_zoom(pane.get(), percent == -1, pos);
}

}  // namespace g_t::test
