// The image viewer's view: turning spreads and single pages, the first and last page, the turns queued
// while sizes are unknown and their replay when a picture arrives. UI thread; the decisions are taken
// under the view lock, and the page is shown and the folder walk started after it is left.
#include "core/base/cs.h"
#include "viewer/view/viewer_view.h"
#include "viewer/pane/viewer_window.h"

namespace g_t {

void viewer_view_t::to_next_async() {
  int target = -1;
  {
    lock_t l(lock);
    const int n = static_cast<int>(items.size());
    if (pending_turns < 0) {
      ++pending_turns;  // cancels a queued backward turn
      vw->update_ui();
      return;
    }
    if (page + pending_turns < n) {
      const int r = is_two_pages(0);
      if (r == -1) {
        ++pending_turns;  // waits until the sizes are known
        vw->update_ui();
        return;
      }
      const int next = page + (r == 1 ? 2 : 1);
      if (next < n) target = next;
    }
  }
  if (target >= 0)
    set_page(target, false, true);
  else
    next_dir_async(true, true);
}

void viewer_view_t::to_prev_async() {
  int target = -1;
  {
    lock_t l(lock);
    const int n = static_cast<int>(items.size());
    if (pending_turns > 0) {
      --pending_turns;
      vw->update_ui();
      return;
    }
    if (page + pending_turns >= 0) {
      if (page - 2 < 0 || page - 2 >= n) {
        target = page - 1;
      } else {
        const int r = is_two_pages(-2);
        if (r == -1) {
          --pending_turns;
          vw->update_ui();
          return;
        }
        target = r == 1 ? page - 2 : page - 1;
      }
    }
  }
  if (target >= 0)
    set_page(target, true, true);
  else
    prev_dir_async(true, true);
}

void viewer_view_t::to_next_one_async() {
  if (page + 1 < static_cast<int>(items.size()))
    set_page(page + 1, false, true);
  else
    next_dir_async(true, true);
}

void viewer_view_t::to_prev_one_async() {
  if (page - 1 < 0)
    prev_dir_async(true, true);
  else
    set_page(page - 1, true, true);
}

void viewer_view_t::to_top() {
  if (!items.empty()) set_page(0, false, false);
}

void viewer_view_t::to_bottom() {
  if (!items.empty()) set_page(static_cast<int>(items.size()) - 1, true, false);
}

void viewer_view_t::replay_pending_turns() {
  int count = 0, before = 0;
  {
    lock_t l(lock);
    count = pending_turns;
    pending_turns = 0;
    before = page;
  }
  if (count == 0) return;
  for (; count > 0; --count) to_next_async();
  for (; count < 0; ++count) to_prev_async();
  if (page != before) {
    ::InvalidateRect(handle.get(), nullptr, FALSE);
    vw->update_ui();
  }
}

}  // namespace g_t
