// Where the shown pages go in the viewer's view: the zoom, the page rectangles of one page or a spread,
// the scroll offsets, the start offset of a new page, the bookmark marks, the page-turn arrows, the
// loupe and the hit zones. Pure functions; UI thread.
#pragma once
#include <windows.h>
#include <d2d1.h>

namespace g_t {

// A page's size; 0 x 0 while it is not known.
struct page_size_t {
  int w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

constexpr int zoom_fit = -1;  // the spread fitted into the view exactly

// The zoom in percent from the tool strip: track bar position `pos`, the fit button and the big-fit
// option. With fit on, `content` is the spread's size (W, H) and (cw, ch) the view's; a content of
// unknown size is fitted (zoom_fit) rather than divided by.
int zoom_percent(bool fit, bool big, int pos, page_size_t content, int cw, int ch);
// Whether the strip's state alone gives zoom_fit (fit on, big off, position 3).
bool is_plain_fit(bool fit, bool big, int pos);

// One laid-out page: its slot (0 the current page, 1 the one after it) and its rectangle in the view.
struct laid_page_t {
  int slot = 0;
  RECT rect = {};
};
struct spread_rects_t {
  int count = 0;
  laid_page_t pages[2];  // the left page first
};

// Lays out the current page (and the next one when `next` is given) with `zoom`, in a view of cw x ch,
// centring what is smaller than the view and clamping the offsets of what is larger. Reading right to
// left the current page is on the right. A page of unknown size comes out 0 x 0.
spread_rects_t lay_out_spread(page_size_t current, const page_size_t* next, bool right_to_left, int zoom, int cw,
                              int ch, double* offset_x, double* offset_y);

// The size that a zoom p (not zoom_fit) gives one page or a spread: widths summed, the larger height.
page_size_t zoomed_spread_size(page_size_t current, const page_size_t* next, int zoom);

// One axis of the scroll: content smaller than the view is centred (target and drawn offset alike);
// otherwise both are clamped into [view - size, 0].
void clip_axis(int size, int view, int* target, double* current);

// The target offset of a newly shown page of the zoomed size `content`: its reading start, or entered
// backwards its end (the opposite bottom corner).
POINT start_target(page_size_t content, bool right_to_left, bool at_end, int cw, int ch);

// Whether the view shows the later half of a spread wider than the view: the current page x0 and the
// next page x1 wide (zoomed), drawn from `offset_x`; the later half lies beyond the spine in reading
// order. False when the spread fits.
bool shows_later_half(int x0, int x1, double offset_x, int cw, bool right_to_left);

// What the main window lays over the view in its full-screen viewer layout, which the marks clear.
struct overlay_clearance_t {
  bool full_screen = false;
  int top_min = 0;    // strip + menu bar + address bar
  int left_min = 0;   // left edge panel
  int right_max = 0;  // the view's width less the right edge panel
};

// The bookmark mark of a slot: mark_size square at the top of the view, inside the page's right edge
// for the current page reading left to right and the next page reading right to left (the spine in a
// spread), inside its left edge otherwise.
RECT mark_rect(const RECT& page, int slot, bool right_to_left, int mark_size, const overlay_clearance_t& clear);

// The page-turn arrow's box: a bitmap of bmp_w x bmp_h fitted into the left (or right) eighth of the
// view, a quarter of the zone's size kept free on each side; in full screen the zone starts at h / 4.
D2D1_RECT_F arrow_rect(bool right, int w, int h, bool full_screen, float bmp_w, float bmp_h);

// Zones of the view (the values of viewer_view_t::hit_t).
enum hit_zone_t { zone_none, zone_image, zone_mark0, zone_mark1, zone_left, zone_right };
struct hit_input_t {
  int w = 0, h = 0;
  bool over_other_window = false;
  bool undecided = false;  // the spread is not decided or the page is outside the list
  RECT marks[2] = {};
  bool mark0 = false, mark1 = false;  // which marks can be hit
};
hit_zone_t hit_zone(const hit_input_t& in, int x, int y);

// A half of a divided picture's rectangle widened to the whole picture: on the right for the left part,
// on the left for the right part.
RECT widen_to_picture(RECT rect, bool right_part, int pic_w, int pic_h, int page_w);

// The loupe over one page: a `size` square centred on the cursor (cx, cy), reading the page's texture
// magnified `m` times around the cursor.
struct lupe_quad_t {
  RECT square = {};
  float u0 = 0, u1 = 0, v_top = 0, v_bottom = 0;
  float constants[4] = {0, 0, 0.3f, 0};
};
lupe_quad_t lupe_quad(const RECT& page, int cx, int cy, int size, double m);

// The sharpening strength of the on-screen pass for the filter setting (0 off, 1 weak, 2 strong).
float sharp_strength(int filter_sharp);

}  // namespace g_t
