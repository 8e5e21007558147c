// Screenful steps through a part larger than the view. Any thread.
#include "viewer/view/screenful_step.h"

#include <algorithm>

namespace g_t {

// Walks the view over a part larger than itself, keeping its progress in u and v alone. The
// division gives the step sizes, which the two step functions add or subtract, clamped to the
// part's edge. With pw 1000 and view_w 420, nx is 3 and sx 334, so u goes 0, 334, 580.
screenful_division_t divide_screenfuls(int pw, int ph, int view_w, int view_h) {
  screenful_division_t d;
  d.nx = pw / (view_w - 20) + 1;
  d.ny = ph / (view_h - 20) + 1;
  d.sx = pw / d.nx + 1;
  d.sy = ph / d.ny + 1;
  return d;
}

bool step_screenful_forward(screenful_part_t& part, const screenful_division_t& d, int view_w, int view_h) {
  if (part.u < part.pw - view_w) {
    part.u = std::min(part.u + d.sx, part.pw - view_w);
    return false;
  }
  if (part.v < part.ph - view_h) {
    part.v = std::min(part.v + d.sy, part.ph - view_h);
    // A new row starts at the reading edge again; the backward step mirrors this with pw - view_w.
    part.u = 0;
    return false;
  }
  part.u = part.pw;
  part.v = 0;
  return true;
}

bool step_screenful_backward(screenful_part_t& part, const screenful_division_t& d, int view_w, int view_h) {
  if (part.u > 0) {
    part.u = std::max(part.u - d.sx, 0);
    return false;
  }
  if (part.v > 0) {
    part.v = std::max(part.v - d.sy, 0);
    part.u = part.pw - view_w;
    return false;
  }
  part.u = -view_w;
  part.v = part.ph - view_h;
  return true;
}

}  // namespace g_t
