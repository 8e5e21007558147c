// The image viewer's view: screenful steps through a zoomed page or spread in reading order, by reading
// direction or by screen direction, and the animation of the drawn offset towards the target. UI thread.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <windows.h>

#include "core/base/cs.h"
#include "viewer/view/screenful_step.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

void viewer_view_t::to_next_div_async() { step_div(true); }

void viewer_view_t::to_prev_div_async() { step_div(false); }

void viewer_view_t::to_left_div_async() { step_div(vw->tool->is_right_to_left()); }

void viewer_view_t::to_right_div_async() { step_div(!vw->tool->is_right_to_left()); }

void viewer_view_t::step_div(bool forward) {
  // Set when the step stays inside the shown page or spread; otherwise it becomes a turn.
  bool stays = false;
  {
    lock_t l(lock);
    stays = step_inside(forward);
  }
  if (stays)
    animate_step();
  else if (forward)
    to_next_async();
  else
    to_prev_async();
}

bool viewer_view_t::step_inside(bool forward) {
  const int n = static_cast<int>(items.size());
  if (page < 0 || page >= n) return false;
  const int r = is_two_pages(0), z = get_zoom(), w = client_width, h = client_height;
  // A held key turns whole spreads; so does a view too small to divide into screenfuls.
  if (r == -1 || !offset_initialised || z == -1 || vw->mw->is_handling_key_repeat() || w <= 20 || h <= 20)
    return false;
  const bool rtl = vw->tool->is_right_to_left();
  auto scaled_w = [&](int i) { return items[i]->header.biWidth * z / 100; };
  auto scaled_h = [&](int i) { return std::abs(static_cast<int>(items[i]->header.biHeight)) * z / 100; };

  const bool single = r == 0 || page + 1 >= n;
  bool in_second = false;
  int part_offset = 0;  // the part's left edge from the content's left edge
  screenful_part_t part;
  if (single) {
    part.pw = scaled_w(page);
    part.ph = scaled_h(page);
  } else {
    const int w0 = scaled_w(page), w1 = scaled_w(page + 1);
    const int tallest = std::max(scaled_h(page), scaled_h(page + 1));
    if (w0 + w1 <= w && tallest <= h) return false;  // the spread fits the view
    in_second = second_page;
    part.pw = in_second ? w1 : w0;
    part.ph = tallest;
    if (rtl)
      part_offset = in_second ? 0 : w1;
    else
      part_offset = in_second ? w0 : 0;
  }
  const int part_left = target_x + part_offset;
  part.u = rtl ? part_left + part.pw - w : -part_left;
  part.v = -target_y;

  const screenful_part_t before = part;
  const screenful_division_t d = divide_screenfuls(part.pw, part.ph, w, h);
  const bool finished = forward ? step_screenful_forward(part, d, w, h) : step_screenful_backward(part, d, w, h);
  // At the ends of the list the offset stays where it is.
  const bool at_end = forward ? (single || in_second) && page + 1 >= n - (single ? 0 : 1)
                              : page == 0 && (single || !in_second);
  if (finished && at_end) part = before;
  const int new_left = rtl ? part.u + w - part.pw : -part.u;
  target_x = new_left - part_offset;
  target_y = -part.v;
  clip_offset();

  if (!finished) return true;
  if (!single && forward && !in_second) {
    second_page = true;  // the second page of the spread now, at its reading start
    return true;
  }
  if (!single && !forward && in_second) {
    second_page = false;  // the first page of the spread now, at its reading end
    return true;
  }
  return false;
}

void viewer_view_t::animate_step() {
  step_start = clock();
  animating = true;
  timer->set_timer();
}

void viewer_view_t::on_animation_tick() {
  const uint32_t now = clock();
  if (smooth_scroll_steps(&offset_x, &offset_y, target_x, target_y, now - step_start)) {
    timer->kill_timer();
    animating = false;
    vw->update_ui();
  }
  step_start = now;
  render();
}

}  // namespace g_t
