// The program's own scroll bar: two arrows, a track and a thumb whose length shrinks with the logarithm
// of the number of positions; tells its parent every position change. UI thread.
#pragma once
#include <windows.h>

#include "ui/widgets/main_window_base.h"
#include "ui/widgets/glow/shadow_window.h"
#include "ui/widgets/window.h"

namespace g_t {

class scrollbar_t : public toolkit_window_t {
 public:
  // Parts along the bar, from its start.
  enum hit_t : int { first_arrow = 0, track_before = 1, thumb_part = 2, track_after = 3, second_arrow = 4, none = 5 };

  scrollbar_t(main_window_base_t* mw, HWND parent, bool horizontal);
  ~scrollbar_t() override;

  // One position, nothing pressed or hovered, no glow.
  void reset();
  // `size` = max(1, n); the thumb follows and `pos` is clamped again.
  void set_size(int n);
  // The thickness, by which the owner lays the bar out.
  int calc_size() const { return thickness; }
  void show(bool visible_now);
  // Track length: the client length less both arrows, plus one.
  int get_moving_width() const;
  // Thumb offset of a position, and the position of a thumb offset.
  int to_disp(int position) const;
  int from_disp(int offset) const;
  // Clamps to 0 .. size - 1; notifies the parent when the position changes or when forced.
  void set_pos(int position, bool force = false);
  void change_dpi(int new_dpi) override;
  hit_t hit_test(int x, int y) const;
  // The part's client rectangle across the whole bar; all zero for none.
  void get_rect(hit_t part, RECT* out) const;

  // Scrolls the given bars by a touch pan (WM_GESTURE); returns the pan vector since it began.
  static POINT on_pan_gesture(UINT message, WPARAM wparam, LPARAM gesture, POINT& start, POINT& start_pos,
                              scrollbar_t* horizontal_bar, scrollbar_t* vertical_bar, int divisor);
  // The same for a gesture record already read.
  static POINT pan_gesture(const GESTUREINFO& info, POINT& start, POINT& start_pos, scrollbar_t* horizontal_bar,
                           scrollbar_t* vertical_bar, int divisor);

  main_window_base_t* mw;
  HWND parent;
  bool horizontal;
  int pos = 0;
  int line = 10;  // kept for the owner
  int size = 100;
  int thumb = 10;
  hit_t pressed = none;
  hit_t hover = none;
  int grab = 0;  // pointer offset within the dragged thumb
  DWORD press_time = 0;
  int repeats = 0;
  bool visible = true;
  int thickness = 16;
  shadow_window_t* shadow = nullptr;  // around the hovered arrow

  static constexpr UINT_PTR repeat_timer = 1;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  int client_length() const;
  int along(LPARAM lparam) const;
  // The system's arrow size, which the track press and the thumb drag are measured from.
  int system_arrow() const;
  void notify();
  void release_glow();
  void press(LPARAM lparam);
  void move(LPARAM lparam);
  void repeat();
  void paint();
  bool resending_press_ = false;
};

}  // namespace g_t
