// Where the shown pages go in the viewer's view: zoom, page rectangles, offsets, marks, arrows, loupe and
// hit zones. Pure; UI thread.
#include "viewer/view/spread_layout.h"

#include <algorithm>

namespace g_t {

namespace {

// Turns page sizes, tool strip state and the view's size into zooms, rectangles and hit zones,
// keeping no state between calls. zoom_percent yields a percentage or the marker zoom_fit;
// lay_out_spread sizes the pages with it, centres or clamps the offsets its caller owns and places
// the pages from left to right. clip_axis applies the same range to a scroll target as well. For
// content larger than the view an offset runs from view - size up to 0. Sizes are integers and
// divisions truncate, so unknown sizes of 0 must be caught before they become divisors.
const int zoom_table[] = {25, 50, 75, 100, 150, 200, 300, 400, 800};
const int fit_table[] = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300};

template <size_t n>
int look_up(const int (&table)[n], int pos) {
  // A position outside the table takes its first or last entry instead of reading past the array.
  return table[std::clamp(pos, 0, static_cast<int>(n) - 1)];
}

page_size_t scaled(page_size_t s, int zoom) { return {s.w * zoom / 100, s.h * zoom / 100}; }

// Scaled to height h keeping the aspect; a page of unknown height stays 0 x 0.
page_size_t scaled_to_height(page_size_t s, int h) {
  if (s.h <= 0) return {};
  return {s.w * h / s.h, h};
}

// Fitted into cw x ch keeping the aspect; a size of 0 is fitted to 0 x 0 without dividing.
page_size_t fitted(page_size_t s, int cw, int ch) {
  if (s.empty()) return {};
  // Full height is tried first, and the width decides only if that overflows: 1000 x 800 into 500
  // x 500 gives 625 x 500, then 500 x 400.
  page_size_t r{ch * s.w / s.h, ch};
  if (r.w > cw) r = {cw, cw * s.h / s.w};
  return r;
}

// One axis of the drawn offset: content smaller than the view is centred, larger content is clamped.
void place_axis(int size, int view, double* offset) {
  if (size < view) {
    *offset = (view - size) / 2;
    return;
  }
  *offset = std::max(static_cast<double>(view - size), std::min(0.0, *offset));
}

}  // namespace

// Position 3 is the 100 entry of fit_table, so this state means exactly the fitted size and needs
// no percentage, which would be truncated.
bool is_plain_fit(bool fit, bool big, int pos) { return fit && !big && pos == 3; }

int zoom_percent(bool fit, bool big, int pos, page_size_t content, int cw, int ch) {
  if (is_plain_fit(fit, big, pos)) return zoom_fit;
  if (!fit) return look_up(zoom_table, pos);
  const int p = look_up(fit_table, pos);
  if (content.empty()) return zoom_fit;
  // Each axis gives the percentage that fills p percent of the view. Content 2000 x 1000 in a view
  // of 1000 x 800 with p 150 gives 75 and 120: big takes 120 and may overflow one axis, otherwise
  // 75 is used.
  const int zx = cw * p / content.w, zy = ch * p / content.h;
  return big ? std::max(zx, zy) : std::min(zx, zy);
}

spread_rects_t lay_out_spread(page_size_t current, const page_size_t* next, bool right_to_left, int zoom, int cw,
                              int ch, double* offset_x, double* offset_y) {
  spread_rects_t out;
  // Left and right pages with their slots; a spread without a following page keeps one side empty.
  const page_size_t* sides[2] = {&current, next};
  int slots[2] = {0, 1};
  // Pages and slots are swapped together, so a slot still names the current or next page whichever
  // side it lands on.
  if (right_to_left) {
    std::swap(sides[0], sides[1]);
    std::swap(slots[0], slots[1]);
  }
  page_size_t size[2];
  for (int i = 0; i < 2; ++i)
    if (sides[i]) size[i] = zoom == zoom_fit ? *sides[i] : scaled(*sides[i], zoom);
  if (zoom == zoom_fit) {
    if (!next) {
      size[right_to_left ? 1 : 0] = fitted(current, cw, ch);
    } else {
      // The right page takes the left page's height before the pair is fitted as one. Pages of 600
      // x 800 and 500 x 1000 become 600 x 800 and 400 x 800; in a view of 500 x 500 the whole is
      // 500 x 400, and the pages end as 300 x 400 and 200 x 400.
      size[1] = scaled_to_height(size[1], size[0].h);
      const page_size_t whole = fitted({size[0].w + size[1].w, std::max(size[0].h, size[1].h)}, cw, ch);
      for (page_size_t& s : size) s = scaled_to_height(s, whole.h);
    }
  }
  const int w = size[0].w + size[1].w, h = std::max(size[0].h, size[1].h);
  place_axis(w, cw, offset_x);
  place_axis(h, ch, offset_y);
  int left = static_cast<int>(*offset_x);
  const int top = static_cast<int>(*offset_y);
  for (int i = 0; i < 2; ++i) {
    if (!sides[i]) continue;
    laid_page_t& page = out.pages[out.count++];
    page.slot = slots[i];
    // The shorter page of a spread is centred against the taller one.
    const int y = top + (h - size[i].h) / 2;
    page.rect = RECT{left, y, left + size[i].w, y + size[i].h};
    left += size[i].w;
  }
  return out;
}

page_size_t zoomed_spread_size(page_size_t current, const page_size_t* next, int zoom) {
  page_size_t s = scaled(current, zoom);
  if (next) {
    const page_size_t n = scaled(*next, zoom);
    s = {s.w + n.w, std::max(s.h, n.h)};
  }
  return s;
}

void clip_axis(int size, int view, int* target, double* current) {
  if (size < view) {
    *target = (view - size) / 2;
    *current = *target;
    return;
  }
  *current = std::max(static_cast<double>(view - size), std::min(0.0, *current));
  *target = std::max(view - size, std::min(0, *target));
}

POINT start_target(page_size_t content, bool right_to_left, bool at_end, int cw, int ch) {
  // Reading right to left starts at the right edge: content 1200 wide in a view of 800 gives -400.
  // Content smaller than the view gives a positive value here, which clip_axis later replaces by
  // the centred one.
  if (!at_end) return POINT{right_to_left ? cw - content.w : 0, 0};
  return POINT{right_to_left ? 0 : cw - content.w, ch - content.h};
}

bool shows_later_half(int x0, int x1, double offset_x, int cw, bool right_to_left) {
  if (x0 + x1 <= cw) return false;
  // The spine follows the left page: the current one reading left to right, the next one right to left.
  const int s = (right_to_left ? x1 : x0) + static_cast<int>(offset_x);
  // s is the spine's place in the view, and the side with more visible pixels wins; a tie counts
  // as the earlier half. With pages of 600 each, a view of 800 and offset -400, s is 200 and the
  // later half shows 600.
  return right_to_left ? cw - s < s : s < cw - s;
}

RECT mark_rect(const RECT& page, int slot, bool right_to_left, int mark_size, const overlay_clearance_t& clear) {
  const bool at_right_edge = (slot == 0) != right_to_left;
  int left = at_right_edge ? page.right - mark_size : page.left, top = 0;
  if (clear.full_screen) {
    top = std::max(top, clear.top_min);
    left = std::max(left, clear.left_min);
    // The right limit is applied last, so it wins when the room between the panels is narrower
    // than the mark.
    left = std::min(left, clear.right_max - mark_size);
  }
  return RECT{left, top, left + mark_size, top + mark_size};
}

D2D1_RECT_F arrow_rect(bool right, int w, int h, bool full_screen, float bmp_w, float bmp_h) {
  const float x0 = right ? static_cast<float>(7 * w / 8) : 0.0f, x1 = right ? static_cast<float>(w) : static_cast<float>(w / 8);
  const float y0 = full_screen ? static_cast<float>(h / 4) : 0.0f, y1 = static_cast<float>(h);
  const float zw = x1 - x0, zh = y1 - y0;
  const float bx0 = x0 + zw / 4, bx1 = x1 - zw / 4, by0 = y0 + zh / 4, by1 = y1 - zh / 4;
  // Without a bitmap size the box is empty, which also keeps the scale from dividing by 0.
  if (bmp_w <= 0 || bmp_h <= 0) return D2D1::RectF(bx0, by0, bx0, by0);
  const float scale = std::min((bx1 - bx0) / bmp_w, (by1 - by0) / bmp_h);
  const float dw = bmp_w * scale, dh = bmp_h * scale;
  const float left = bx0 + ((bx1 - bx0) - dw) / 2, top = by0 + ((by1 - by0) - dh) / 2;
  return D2D1::RectF(left, top, left + dw, top + dh);
}

hit_zone_t hit_zone(const hit_input_t& in, int x, int y) {
  if (in.over_other_window || x <= 0 || x > in.w || y <= 0 || y > in.h) return zone_none;
  if (in.undecided) return zone_image;
  auto inside = [x, y](const RECT& r) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; };
  // Marks are tested before the side zones because a mark may lie inside an outer eighth of the
  // view, where the page turn would otherwise take the click.
  if (in.mark0 && inside(in.marks[0])) return zone_mark0;
  if (in.mark1 && inside(in.marks[1])) return zone_mark1;
  if (x <= in.w / 8) return zone_left;
  if (7 * in.w / 8 <= x && x < in.w) return zone_right;
  return zone_image;
}

RECT widen_to_picture(RECT rect, bool right_part, int pic_w, int pic_h, int page_w) {
  if (pic_h <= 0) return rect;
  // The missing width is scaled by the shown height over the picture's: a picture of 2000 x 1000
  // with a page 1000 wide, shown 500 high, adds 500.
  const int d = (pic_w - page_w) * (rect.bottom - rect.top) / pic_h;
  if (right_part)
    rect.left -= d;
  else
    rect.right += d;
  return rect;
}

lupe_quad_t lupe_quad(const RECT& page, int cx, int cy, int size, double m) {
  lupe_quad_t q;
  const int half = size / 2;
  // The far edges are built from size, not from half twice, so an odd size keeps its full width.
  q.square = RECT{cx - half, cy - half, cx - half + size, cy - half + size};
  const double rw = page.right - page.left, rh = page.bottom - page.top;
  if (rw <= 0 || rh <= 0 || m <= 0) return q;
  // v runs upwards, 1 at the page's top and 0 at its bottom, hence the subtraction.
  const double uc = (cx - page.left) / rw, vc = 1 - (cy - page.top) / rh;
  // Dividing by m shrinks the part that is read: a page 1000 wide, size 200, m 2 and the cursor in
  // the middle give u from 0.45 to 0.55, 100 page pixels spread over 200.
  q.u0 = static_cast<float>(uc - half / rw / m);
  q.u1 = static_cast<float>(uc + (size - half) / rw / m);
  q.v_top = static_cast<float>(vc + (size - half) / rh / m);
  q.v_bottom = static_cast<float>(vc - half / rh / m);
  // One pixel of the square measured in texture coordinates, across and then down.
  q.constants[0] = static_cast<float>(1 / (rw * m));
  q.constants[1] = static_cast<float>(1 / (rh * m));
  return q;
}

float sharp_strength(int filter_sharp) { return filter_sharp == 1 ? 0.25f : filter_sharp == 2 ? 0.6f : 0.0f; }

}  // namespace g_t
