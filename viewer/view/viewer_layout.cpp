// The image viewer's view: the zoom of the shown spread, its layout, the scroll offsets, the later half
// of a wide spread and the hit zones. UI thread, under the view lock.
#include <cstdlib>

#include "core/base/cs.h"
#include "viewer/view/spread_layout.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

namespace {

// A page's size while known; 0 x 0 before, so nothing divides by it.
page_size_t size_of(const viewer_view_t::item_t* item) {
  if (!item->size_known) return {};
  // A DIB header has a negative height when its rows are stored top down, so the sign is dropped.
  return {item->header.biWidth, std::abs(static_cast<int>(item->header.biHeight))};
}

}  // namespace

// A second half has its picture in the item before it, so that item is returned. At index 0 there
// is none before, and the item itself comes back. The index must be within items.
viewer_view_t::item_t* viewer_view_t::source_of(int index) const {
  item_t* item = items[index];
  return item->second_half && index > 0 ? items[index - 1] : item;
}

int viewer_view_t::get_zoom() {
  lock_t l(lock);
  const viewer_tool_window_t* tool = vw->tool.get();
  const bool fit = tool->is_fit(), big = vw->is_big_fit();
  const int pos = tool->zoom_pos(), n = static_cast<int>(items.size());
  // Neither case looks at the content's size, so an empty one is passed and the zoom is known even
  // before the pages are.
  if (!fit || is_plain_fit(fit, big, pos)) return zoom_percent(fit, big, pos, {}, client_width, client_height);
  const int r = page < n ? is_two_pages(0) : -1;
  // With the spread undecided, or the page outside the list, no size can be summed; fitting is the
  // fallback.
  if (r == -1) return zoom_fit;
  page_size_t content = size_of(items[page]);
  if (r == 1 && page + 1 < n) {
    const page_size_t next = size_of(items[page + 1]);
    content = {content.w + next.w, std::max(content.h, next.h)};
  } else if (content.w < content.h && tool->get_page_mode() == page_mode_auto && client_width > client_height) {
    // A lone upright page in a wide view is measured as if a second one of its width stood beside
    // it, so it gets the zoom of such a spread. A 600 x 800 page in a view of 1200 x 900 at 150
    // gives min(150, 168) = 150; undoubled it would be 168.
    content.w *= 2;
  }
  return zoom_percent(fit, big, pos, content, client_width, client_height);
}

void viewer_view_t::clip_offset() {
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (n == 0 || page >= n) return;
  const int r = is_two_pages(0);
  // An undecided spread has no width yet, so both offsets stay as they are.
  if (r == -1) return;
  const int z = get_zoom();
  // A fitted spread always fits: the layout centres it.
  if (z == zoom_fit) return;
  const page_size_t next = r == 1 && page + 1 < n ? size_of(items[page + 1]) : page_size_t{};
  const page_size_t size = zoomed_spread_size(size_of(items[page]), r == 1 && page + 1 < n ? &next : nullptr, z);
  // Sizes not known yet: nothing to clip against.
  if (size.empty()) return;
  clip_axis(size.w, client_width, &target_x, &offset_x);
  clip_axis(size.h, client_height, &target_y, &offset_y);
}

void viewer_view_t::update_is_next_div() {
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (n == 0 || page >= n) return;
  const int r = is_two_pages(0);
  if (r == 0) {
    second_page = false;
    clip_offset();
    return;
  }
  // While the spread is undecided or has no next page, second_page keeps its last value; the same
  // holds for a fitted spread below.
  if (r != 1 || page + 1 >= n) return;
  const int z = get_zoom();
  if (z == zoom_fit) return;
  const int x0 = size_of(items[page]).w * z / 100, x1 = size_of(items[page + 1]).w * z / 100;
  // Judged by the drawn offset, not the target, so during a scroll it follows what is on screen.
  second_page = shows_later_half(x0, x1, offset_x, client_width, vw->tool->is_right_to_left());
  clip_offset();
}

viewer_view_t::hit_t viewer_view_t::hit_test(int x, int y) {
  lock_t l(lock);
  hit_input_t in;
  in.w = client_width;
  in.h = client_height;
  // WindowFromPoint works in screen coordinates, and a window lying over the view must get the
  // point instead.
  POINT screen = {x, y};
  ::ClientToScreen(handle.get(), &screen);
  in.over_other_window = ::WindowFromPoint(screen) != handle.get();
  const int n = static_cast<int>(items.size());
  const int r = page >= 0 && page < n ? is_two_pages(0) : -1;
  in.undecided = r == -1;
  if (!in.undecided) {
    in.marks[0] = mark_rects[0];
    in.marks[1] = mark_rects[1];
    // The second half of a divided picture has no mark of its own to hit, and the next page's mark
    // needs a shown next page.
    in.mark0 = !items[page]->second_half;
    in.mark1 = r == 1 && page + 1 < n;
  }
  // The cast relies on hit_t and hit_zone_t having the same values in the same order; change them
  // together.
  return static_cast<hit_t>(g_t::hit_zone(in, x, y));
}

void viewer_view_t::layout_spread(const std::function<void(item_t*, int, RECT*, int)>& fn) {
  lock_t l(lock);
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return;
  const bool spread = is_two_pages(0) == 1 && page + 1 < n;
  const page_size_t next = spread ? size_of(items[page + 1]) : page_size_t{};
  // The offsets are passed by address, so laying out also writes the centred or clamped values
  // back to the view.
  const spread_rects_t laid = lay_out_spread(size_of(items[page]), spread ? &next : nullptr,
                                             vw->tool->is_right_to_left(), get_zoom(), client_width,
                                             client_height, &offset_x, &offset_y);
  for (int i = 0; i < laid.count; ++i) {
    RECT rect = laid.pages[i].rect;
    const int index = page + laid.pages[i].slot;
    // fn runs with the view lock held and gets a local copy of the rectangle, which it may change
    // without touching the layout.
    fn(items[index], index, &rect, laid.pages[i].slot);
  }
}

void viewer_view_t::set_start_offset() {
  const int n = static_cast<int>(items.size());
  const int z = get_zoom();
  const bool spread = is_two_pages(0) == 1 && page + 1 < n;
  // page must be a valid index here. The sizes for the target are read after the div_item calls.
  div_item(page);
  if (spread) div_item(page + 1);
  const page_size_t next = spread ? size_of(items[page + 1]) : page_size_t{};
  const page_size_t content = zoomed_spread_size(size_of(items[page]), spread ? &next : nullptr, z);
  const POINT target =
      start_target(content, vw->tool->is_right_to_left(), backwards, client_width, client_height);
  target_x = target.x;
  target_y = target.y;
  // Entered backwards, the view begins at the end of the spread, which is its later half.
  second_page = backwards;
  // start_target doesn't centre: content 500 wide in a view of 800, entered backwards reading left
  // to right, gives 300, which this turns into 150.
  clip_offset();
}

}  // namespace g_t
