// The toolkit's horizontal slider (positions, volume, zoom): an integer position in 0 .. size - 1, told
// to the parent through message ids the owner chooses, with an optional tooltip. UI thread.
#pragma once
#include <windows.h>

#include <memory>

#include "ui/device/back_dc.h"
#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/tooltips.h"
#include "ui/widgets/window.h"

namespace g_t {

class trackbar_t : public toolkit_window_t {
 public:
  enum hit_t : int { track = 0, thumb = 1, outside = 2 };

  trackbar_t(main_window_base_t* mw, HWND parent);
  ~trackbar_t() override;

  void change_dpi(int new_dpi) override;
  // `size` = n; `pos` is clamped into 0 .. n - 1.
  void set_size(int n);
  // Ignored while the user drags the thumb.
  void set_pos(int p, bool force = false, bool notify = true);
  void set_pos_(int p, bool force, bool notify);
  // Draws the slider into `dc` (the paint DC, or the slider's own DC for an immediate update).
  void render(HDC dc);
  hit_t hit_test(int x, int y) const;
  // Track length: the client width less the thumb and both margins.
  int moving_size() const;
  int to_disp(int p) const;
  int from_disp(int d) const;
  // Left edge of the thumb as drawn (mirrored when reversed).
  int thumb_left() const;

  // Touch pan of another window: one position per 120 pixels across (`invert` turns the direction).
  static POINT on_pan_gesture(LPARAM gesture, POINT& start, int& start_pos, trackbar_t* bar, bool invert);
  static POINT pan_gesture(const GESTUREINFO& info, POINT& start, int& start_pos, trackbar_t* bar, bool invert);
  // Touch zoom: one position up per 120 pixels the fingers spread.
  static int on_zoom_gesture(LPARAM gesture, int& start_distance, int& start_pos, trackbar_t* bar);
  static int zoom_gesture(const GESTUREINFO& info, int& start_distance, int& start_pos, trackbar_t* bar);

  HWND parent;
  main_window_base_t* mw;
  back_dc_t back_dc{16};
  int size = 1000;
  int pos = 0;
  int margin = 4;
  int thumb_w = 12;
  bool dragging = false;
  hit_t last_hit = outside;
  int wedge = 0;        // 0: line and thumb; else the volume wedge
  UINT tip_msg = 0;     // asks the parent for a tooltip text (wParam position, lParam 512 wide characters)
  UINT rclick_msg = 0;  // a right click
  std::unique_ptr<tooltips_t> tooltips;
  int last_tip_pos = -1;
  UINT pos_msg = 0;  // a position change; wParam 1 while dragging, else 0
  bool reversed = false;
  bool wheel_inverted = false;
  int wheel_rest = 0, wheel_dir = 0;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // The position whose thumb centre lies under client x.
  int pos_at(int x) const;
  void show_tip(int position, int screen_x);
  void mouse_move(int x, int y);
  void wheel(WPARAM wparam, LPARAM lparam);
  void draw(ID2D1RenderTarget* target, const RECT& rc);
};

// The channel divider's slider: always 101 positions, 0 to 100, whatever size is asked for.
class percent_trackbar_t : public trackbar_t {
 public:
  using trackbar_t::trackbar_t;
  void set_size(int) { trackbar_t::set_size(101); }
};

}  // namespace g_t
