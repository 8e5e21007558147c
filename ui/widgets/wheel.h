// Wheel notches of the toolkit's controls: partial turns add up until they make a notch, and a turn the
// other way starts again. UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// Adds `delta` to `rest` (cleared first when the direction differs from `dir`) and returns the whole
// notches of 120 in it; the remainder stays in `rest`. Positive notches turn away from the user.
inline int take_wheel_notches(int delta, int& rest, int& dir) {
  const int turn = delta > 0 ? 1 : delta < 0 ? -1 : 0;
  if (turn != dir) rest = 0;
  dir = turn;
  rest += delta;
  const int notches = rest / 120;
  rest %= 120;
  return notches;
}

// The rows a turn of the wheel scrolls in the row views (the folder tree, the playlist): its whole
// notches, as take_wheel_notches counts them, times the system's lines per notch (3 when that setting
// cannot be read); 0 until the turns add up to a notch.
inline int take_wheel_rows(int delta, int& rest, int& dir) {
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return take_wheel_notches(delta, rest, dir) * static_cast<int>(lines);
}

}  // namespace g_t
