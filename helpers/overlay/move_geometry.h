// Arithmetic of a translucent move: the copy's window position on the screen's 4-pixel grid with its
// phase, the click-or-drag decision, and the cursor packed into the start message. Any thread.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace g_t {

// Where the copy's window goes on one axis for an image that must appear at `p`: a multiple of 4
// (division truncating toward zero) and the remainder with the sign of `p`, which the viewport adds.
// The window stays on the grid, so the hatch, addressed by pixel counter plus phase, stays fixed to the
// screen while the image follows the cursor to the pixel.
struct grid_position_t {
  int window;
  int phase;
};
constexpr grid_position_t grid_position(int p) { return {p / 4 * 4, p % 4}; }

// Whether a pending move whose drag button is still down has become a drag: more than 249 ms since it
// was prepared, or the cursor more than 3 pixels from the start point in x or in y.
constexpr uint32_t drag_delay_ms = 249;
constexpr int drag_distance = 3;
inline bool is_drag(uint32_t elapsed_ms, int dx, int dy) {
  return elapsed_ms > drag_delay_ms || std::abs(dx) > drag_distance || std::abs(dy) > drag_distance;
}

// The cursor of the start message: x in the low 16 bits, y in the high 16 bits, both signed.
inline POINT cursor_from_lparam(LPARAM l) {
  return {static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF)};
}

}  // namespace g_t
