// The overlay process object: the Direct3D pieces, the capture facility, the control window and the
// tracked windows. Built and driven on the UI thread; its lock guards the list and every entry, and the
// capture threads take it to draw their frames.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "helpers/overlay/capture.h"
#include "helpers/overlay/hatch_gpu.h"
#include "helpers/overlay/pending_moves.h"

namespace g_t {

struct moving_hatch_t {
  class window_t;
};

class hatch_overlay_t {
 public:
  // Built on first use; init failures end the process (no capture: quick exit, others: end_overlay).
  static hatch_overlay_t& inst();
  // The object when it has been built (or is being built), else null.
  static hatch_overlay_t* existing();
  // Process exit: destroys every entry and releases the Direct3D pieces. The lock stays, so that a frame
  // announced late finds the object empty.
  static void destroy();

  // The lock of the list and of every entry; recursive.
  static CRITICAL_SECTION* lock();

  // WM_APP+2: prepares a move of `target` with the cursor at (x, y); true when the overlay took it.
  bool start_move(HWND target, int x, int y);

  // A capture thread announces a frame of the capture numbered `token`.
  static void frame_arrived(uint64_t token);

  // Sends the end-of-move message to the copy window of every entry: a move that is ending completes.
  void complete_ending_moves();

  hatch_gpu_t gpu;
  std::unique_ptr<capture_system_t> capture;
  pending_moves_t moves;

 private:
  hatch_overlay_t();
  ~hatch_overlay_t() = default;  // never called: the object lives as long as the process, destroy() empties it
  void init();
  bool make_control_window();
  static LRESULT CALLBACK subclass_proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT on_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // The liveness tick; false when it stopped early (an owner answered only on a later ask).
  bool on_tick();
  bool owners_want_overlay();
  // Whether `target` belongs to the process of one of the two owner windows.
  bool is_owners_window(HWND target);
  void attach(HWND target);
  void detach(HWND target);
  moving_hatch_t::window_t* find(HWND target);

  HWND control_ = nullptr;
  std::vector<std::unique_ptr<moving_hatch_t::window_t>> windows_;
  std::wstring app_class_, app_title_;  // the main program's hidden window
  bool destroyed_ = false;
};

}  // namespace g_t
