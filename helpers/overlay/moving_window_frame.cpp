// A captured frame of a tracked window: drawn through the hatch into the copy, which follows the cursor
// on the screen's 4-pixel grid, and the move states that frames drive. A capture thread, under the
// overlay's lock.
#include "core/base/cs.h"
#include "helpers/overlay/messages.h"
#include "helpers/overlay/move_geometry.h"
#include "helpers/overlay/moving_window.h"

namespace g_t {

void moving_hatch_t::window_t::on_frame_arrived() {
  lock_t guard(hatch_overlay_t::lock());
  POINT cursor = {};
  ::GetCursorPos(&cursor);
  capture_frame_t frame = session_ ? session_->try_get_next_frame() : capture_frame_t{};
  if (!frame.arrived) return;
  if (!frame.texture) {
    state_ = ending;
    ::PostMessageW(copy_.get(), overlay::end_move_message, 0, 0);
    return;
  }
  const grid_position_t x = grid_position(cursor.x + frame_.x - offset_.x);
  const grid_position_t y = grid_position(cursor.y + frame_.y - offset_.y);
  overlay_->gpu.draw(frame.texture.get(), target_view_.get(), x.phase, y.phase);

  const bool down = ::GetAsyncKeyState(right_button_ ? VK_RBUTTON : VK_LBUTTON) & 0x8000;
  // The copy and the target belong to other threads: a plain SetWindowPos would wait for them while this
  // thread holds the lock the UI thread may be waiting for. Asynchronous moves are queued instead.
  constexpr UINT async_move = SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS;
  if (state_ == moving) {
    ::SetWindowPos(copy_.get(), nullptr, x.window, y.window, 0, 0, async_move | SWP_NOZORDER | SWP_NOREDRAW);
    if (!down) {
      state_ = ending;
      ::PostMessageW(copy_.get(), overlay::end_move_message, 0, 0);
    }
  }
  swap_chain_->Present(0, 0);
  if (state_ == capture_started) {
    if (down) {
      ::SetWindowPos(copy_.get(), HWND_TOPMOST, x.window, y.window, 0, 0, async_move);
      ::SetWindowPos(target_, nullptr, overlay::parked_position, overlay::parked_position, 0, 0,
                     async_move | SWP_NOZORDER);
      overlay_->moves.park(target_);
      ::PostMessageW(target_, overlay::move_taken_message, 0, 0);
      state_ = moving;
    } else {
      ::PostMessageW(copy_.get(), overlay::end_move_message, 0, 0);
      state_ = ending;
    }
  }
}

}  // namespace g_t
