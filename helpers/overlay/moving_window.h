// One tracked window and its translucent copy: the layered popup of class "moving_window_t" with its
// swap chain, the capture of the target, and the states of a move. Made, driven and destroyed on the
// UI thread under the overlay's lock; on_frame_arrived runs on a capture thread under the same lock.
#pragma once
#include <windows.h>
#include <d3d11.h>
#include <dxgi.h>

#include <cstdint>
#include <memory>

#include "core/base/com_ptr.h"
#include "core/base/handles.h"
#include "helpers/overlay/capture.h"
#include "helpers/overlay/hatch_overlay.h"

namespace g_t {

// The target's extended frame bounds, or its window rectangle where the system cannot tell them (Wine).
RECT extended_frame_bounds(HWND target);

class moving_hatch_t::window_t {
 public:
  enum state_t { idle = 0, capture_started = 1, moving = 3, ending = 4 };

  window_t(hatch_overlay_t* overlay, HWND target);
  virtual ~window_t();
  window_t(const window_t&) = delete;
  window_t& operator=(const window_t&) = delete;

  // The target changed size: the copy and its swap chain follow, unless a move is under way or the target
  // is maximized.
  void update_size();
  // Steps of start_move for this entry: records the drag's start and arms the 16 ms timer; false when a
  // move is under way already.
  bool prepare_move(int x, int y);
  virtual void on_frame_arrived();

  HWND target() const { return target_; }
  HWND copy_window() const { return copy_.get(); }
  uint64_t capture_token() const { return token_; }

 private:
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void on_timer();
  void start_capture();
  void end_move();
  // Unregisters the frame handler and closes session and frame pool; false when closing failed.
  bool close_capture();
  void put_target_back(POINT cursor);

  hatch_overlay_t* overlay_;
  HWND target_;
  g_t::window_t copy_;  // the layered popup
  bool topmost_ = false;
  int width_ = 0, height_ = 0;  // extended frame bounds + 16 each way
  std::unique_ptr<capture_item_t> item_;
  std::unique_ptr<capture_session_t> session_;
  uint64_t token_ = 0;  // number of the running capture, 0 when none
  com_ptr_t<IDXGISwapChain> swap_chain_;
  com_ptr_t<ID3D11RenderTargetView> target_view_;
  POINT start_ = {}, offset_ = {}, frame_ = {};
  state_t state_ = idle;
  bool right_button_ = false;
  uint32_t start_time_ = 0;
};

}  // namespace g_t
