// The moves under way, kept apart from the overlay's lock so that the restart after a hang can finish
// them without waiting on the stuck UI thread or the lock it may hold. Written by the UI thread and the
// capture threads, read by the watchdog thread; its own lock is never held across a call that waits.
#pragma once
#include <windows.h>

#include <vector>

#include "core/base/cs.h"

namespace g_t {

class pending_moves_t {
 public:
  struct move_t {
    HWND target;
    POINT offset;  // cursor minus the target's top-left corner when the move began
    bool topmost;
    bool parked;   // the target waits off screen while its copy follows the cursor
  };

  pending_moves_t() { ::InitializeCriticalSection(&cs_); }
  pending_moves_t(const pending_moves_t&) = delete;
  pending_moves_t& operator=(const pending_moves_t&) = delete;

  void begin(HWND target, POINT offset, bool topmost);
  void park(HWND target);
  void end(HWND target);
  std::vector<move_t> snapshot();

  // Puts every parked target back at the cursor minus its offset (as the end of a move would) and tells
  // every target that its move ended, all without waiting for the targets' threads.
  void finish_all();

 private:
  CRITICAL_SECTION cs_;
  std::vector<move_t> moves_;
};

}  // namespace g_t
