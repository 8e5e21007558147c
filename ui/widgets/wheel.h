// Wheel notches of the toolkit's controls: partial turns add up until they make a notch, and a turn the
// other way starts again. UI thread.
#pragma once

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

}  // namespace g_t
