// The dirty-rectangle timer; loader threads and the UI thread, under the program-wide lock.
#include "panes/filelist/view/eco_timer.h"

#include <algorithm>

#include "core/async/posted_timer.h"
#include "core/base/cs.h"

namespace g_t {

namespace {
// Equal edges don't count as inverted, so only `nothing` and rectangles fully outside the client
// area are caught.
bool inverted(const RECT& r) { return r.left > r.right || r.top > r.bottom; }
}  // namespace

eco_timer_t::eco_timer_t(HWND window, uint32_t timer_id, uint32_t interval)
    : window(window), timer_id(timer_id), interval(interval), lock(cs_t::inst()), pending(nothing) {}

void eco_timer_t::set_timer(uint32_t id) {
  lock_t guard(lock);
  if (std::find(busy_ids.begin(), busy_ids.end(), id) != busy_ids.end()) return;
  busy_ids.push_back(id);
  // True only on the step from none to one busy worker; later workers share the running timer.
  if (busy_ids.size() == 1) post_timer(window, timer_id, interval);
}

void eco_timer_t::kill_timer(uint32_t id) {
  lock_t guard(lock);
  auto it = std::find(busy_ids.begin(), busy_ids.end(), id);
  if (it != busy_ids.end()) busy_ids.erase(it);
  if (busy_ids.empty()) {
    post_timer(window, timer_id, 0);
    // on_timer enters the lock again, which a critical section allows its owning thread.
    on_timer();  // the last rectangles at once
  }
}

void eco_timer_t::invalidate_rect(const RECT* r) {
  lock_t guard(lock);
  RECT client;
  if (!::GetClientRect(window, &client)) return;
  RECT c = {std::max(r->left, client.left), std::max(r->top, client.top), std::min(r->right, client.right),
            std::min(r->bottom, client.bottom)};
  if (inverted(c)) return;  // entirely outside
  // `nothing` needs no special case: min(INT_MAX, 10) is 10 and max(INT_MIN, 50) is 50, so the
  // first rectangle simply becomes the pending one.
  pending = {std::min(pending.left, c.left), std::min(pending.top, c.top), std::max(pending.right, c.right),
             std::max(pending.bottom, c.bottom)};
}

void eco_timer_t::on_timer() {
  RECT r;
  {
    lock_t guard(lock);
    // Read and reset in one hold, so a rectangle added meanwhile falls into this flush or the
    // next.
    r = pending;
    pending = nothing;
  }
  if (!inverted(r)) ::InvalidateRect(window, &r, TRUE);
}

}  // namespace g_t

