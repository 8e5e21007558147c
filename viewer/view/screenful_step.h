// One screenful step through a part (a page, or one page of a spread) that is larger than the view:
// along the row first, then down to the next row. Plain arithmetic on progress values; any thread.
#pragma once

namespace g_t {

// The part's scaled size and how far the view has moved over it: u from its reading-start edge
// (0 .. pw - view width), v from its top (0 .. ph - view height).
struct screenful_part_t {
  int pw = 0, ph = 0;
  int u = 0, v = 0;
};

// Equal shares of the part, each at most the view less 20 pixels, so that screenfuls overlap.
struct screenful_division_t {
  int nx = 1, ny = 1;  // divisions across and down
  int sx = 0, sy = 0;  // step sizes
};

// The view must be more than 20 pixels wide and high.
screenful_division_t divide_screenfuls(int pw, int ph, int view_w, int view_h);

// One step forward: true when the part was already at its end; u = pw, v = 0 then (the start of what
// follows).
bool step_screenful_forward(screenful_part_t& part, const screenful_division_t& d, int view_w, int view_h);
// One step back: true when the part was already at its start; u = -view_w, v = ph - view_h then (the
// end of what precedes).
bool step_screenful_backward(screenful_part_t& part, const screenful_division_t& d, int view_w, int view_h);

}  // namespace g_t
