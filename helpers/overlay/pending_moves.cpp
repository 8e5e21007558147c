// The moves under way; see pending_moves.h for the threads.
#include "helpers/overlay/pending_moves.h"

#include <algorithm>

#include "helpers/overlay/messages.h"

namespace g_t {

void pending_moves_t::begin(HWND target, POINT offset, bool topmost) {
  lock_t guard(&cs_);
  std::erase_if(moves_, [&](const move_t& m) { return m.target == target; });
  moves_.push_back({target, offset, topmost, false});
}

void pending_moves_t::park(HWND target) {
  lock_t guard(&cs_);
  for (move_t& m : moves_)
    if (m.target == target) m.parked = true;
}

void pending_moves_t::end(HWND target) {
  lock_t guard(&cs_);
  std::erase_if(moves_, [&](const move_t& m) { return m.target == target; });
}

std::vector<pending_moves_t::move_t> pending_moves_t::snapshot() {
  lock_t guard(&cs_);
  return moves_;
}

void pending_moves_t::finish_all() {
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  for (const move_t& m : snapshot()) {
    // Asynchronous: the target's thread applies it when it pumps again, so a hung target cannot hold
    // the caller.
    if (m.parked)
      ::SetWindowPos(m.target, m.topmost ? HWND_TOPMOST : HWND_TOP, cursor.x - m.offset.x, cursor.y - m.offset.y, 0,
                     0, SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
    ::PostMessageW(m.target, overlay::move_ended_message, 0, 0);
  }
}

}  // namespace g_t
