// The image viewer's view: whether the pages at the current one form a two-page spread, and dividing
// wide pictures into half pages and joining them again. UI thread, under the view lock.
#include <cstdlib>

#include "core/base/cs.h"
#include "core/base/trace.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

bool is_landscape(const viewer_view_t::item_t* item) { return std::abs(static_cast<int>(item->header.biHeight)) < item->header.biWidth; }

bool is_size_undecided(const viewer_view_t::item_t* item) { return !item->size_known && !item->load_failed; }

}  // namespace

bool viewer_view_t::is_div_page() const { return vw->is_div_page(); }

int viewer_view_t::is_two_pages(int offset) {
  TRACE(::GetCurrentThreadId() == ui_thread);
  lock_t l(lock);
  return spread_at(page + offset, true);
}

int viewer_view_t::spread_at(int i, bool divide) {
  lock_t l(lock);
  if (divide) div_item(i);
  const viewer_tool_window_t* tool = vw->tool.get();
  if (page == 0 && tool->is_cover_one_page()) return 0;
  const int mode = tool->get_page_mode();
  if (mode == page_mode_single) return 0;
  if (mode == page_mode_spread) return 1;

  const int n = static_cast<int>(items.size());
  if (client_width <= client_height || n < 2) return 0;
  if (is_size_undecided(items[i]) || (i + 1 < n && is_size_undecided(items[i + 1]))) return -1;
  if (is_landscape(items[i])) return 0;
  if (i + 1 < n) {
    if (divide) div_item(i + 1);
    if (is_landscape(items[i + 1])) return 0;
  }
  return 1;
}

void viewer_view_t::div_item(int index) {
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (!is_div_page() || index < 0 || index >= n) return;
  item_t* item = items[index];
  if (item->second_half || item->divided || !item->size_known || item->load_failed) return;
  if (!(item->full_height < item->full_width && item->full_width > 4)) return;
  if (index + 1 < n && items[index + 1]->second_half) return;

  item->divided = true;
  item->header.biWidth = item->full_width / 2;
  // The second half is drawn from its first half's pixels and is never loaded itself.
  auto* half = new item_t(item->path);
  half->second_half = true;
  half->size_known = true;
  half->header.biWidth = item->full_width - item->full_width / 2;
  half->header.biHeight = item->header.biHeight;
  half->page_number = item->page_number;
  items.insert(items.begin() + index + 1, half);
  trackbar_t* bar = vw->tool->trackbar.get();
  bar->set_size(bar->size + 1);
}

void viewer_view_t::clear_div() {
  if (is_div_page()) return;
  {
    lock_t l(lock);
    for (size_t i = 0; i < items.size();) {
      item_t* item = items[i];
      if (item->divided) {
        item->header.biWidth = item->full_width;
        item->header.biHeight = item->full_height;
        item->divided = false;
      }
      if (item->second_half) {
        if (static_cast<int>(i) <= page) --page;
        items.erase(items.begin() + i);
        item->release();
        continue;
      }
      ++i;
    }
    vw->tool->trackbar->set_size(undivided_count);
    spread_srv[0].reset();
    spread_srv[1].reset();
  }
  // Outside the lock: the file lists are told only after set_page has left it.
  set_page(page, false, false);
  vw->update_ui();
  ::InvalidateRect(handle.get(), nullptr, FALSE);
}

}  // namespace g_t
