// The arithmetic of sizes, placement, the GIF test and the information bar's fade. Any thread.
#include "core/main_window/layout_rules.h"

#include <algorithm>

namespace g_t {

namespace {

// Turns widths, DPI values, rectangles and file bytes into results without keeping state, so the
// functions can be called in any order. Pane widths are in 96-DPI units, while the sizing and
// placement rectangles are taken as they come and not scaled. The split functions divide by the
// DPI, so it must not be 0.
constexpr int centre_min = 380;

int clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

bool fits(const RECT& r, const RECT& work) {
  return r.left >= work.left && r.top >= work.top && r.right <= work.right && r.bottom <= work.bottom;
}

}  // namespace

// With 300 and 200 in a client of 700 the excess is 180: the left pane first drops to 200, and the
// remaining 80 is split, giving 160 and 160 and a centre of 380. In a very narrow client the lower
// limits win and the centre gets less than 380.
pane_widths_t derive_widths(int a, int b, int width_96) {
  int excess = a + b + centre_min - width_96;
  if (excess <= 0) return {a, b};
  if (a > b) {
    int a2 = std::max(a - excess, b);
    int half = (excess - (a - a2)) / 2;
    return {clamp(a2 - half, 16, 400), clamp(b - half, 20, 400)};
  }
  int b2 = std::max(b - excess, a);
  int half = (excess - (b - b2)) / 2;
  return {clamp(a - half, 16, 400), clamp(b2 - half, 20, 400)};
}

int v_split1_of(int x, int dpi) { return clamp(x * 96 / dpi, 100, 400); }

// Measured from the right edge: a client of 1200 with the splitter at 900 gives 200 at 144 DPI.
int v_split2_of(int client_width, int x, int dpi) { return clamp((client_width - x) * 96 / dpi, 104, 400); }

SIZE frame_size_at(int dpi) {
  RECT r = {0, 0, 500, 500};
  ::AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, static_cast<UINT>(dpi));
  return {r.right - r.left - 500, r.bottom - r.top - 500};
}

// The frame does not scale with the client, so it is taken off at the old DPI and added at the new
// one. A client of 800 by 600 going from 96 to 144 becomes 1200 by 900 before the new frame is
// added.
SIZE apply_size_rule(SIZE stored, int from, int to, bool dpi_abs, frame_size_fn frame) {
  SIZE from_frame = frame(from), to_frame = frame(to);
  int w = stored.cx - from_frame.cx, h = stored.cy - from_frame.cy;
  if (!dpi_abs && from > 0) {
    w = w * to / from;
    h = h * to / from;
  }
  return {w + to_frame.cx, h + to_frame.cy};
}

POINT place_clone(const RECT& source, SIZE size, const RECT& work) {
  const POINT offsets[] = {{-50, 50}, {50, -50}, {-50, -50}, {50, 50}};
  for (POINT d : offsets) {
    RECT r = {source.left + d.x, source.top + d.y, source.left + d.x + size.cx, source.top + d.y + size.cy};
    if (fits(r, work)) return {r.left, r.top};
  }
  // Left and top are corrected last, so a window larger than the work area keeps its top left
  // corner visible.
  POINT p = {source.left - 50, source.top + 50};
  if (p.x + size.cx > work.right) p.x = work.right - size.cx;
  if (p.y + size.cy > work.bottom) p.y = work.bottom - size.cy;
  if (p.x < work.left) p.x = work.left;
  if (p.y < work.top) p.y = work.top;
  return p;
}

bool is_animated_gif(const uint8_t* data, size_t size) {
  if (size <= 10) return false;
  uint8_t packed = data[10];
  size_t colours = (packed & 0x80) ? size_t{1} << ((packed & 7) + 1) : 0;
  // The header and screen descriptor take 13 bytes, then comes the colour table, then the block's
  // introducer and its label. A packed byte of 0xF7 means 256 colours and puts the label at 782;
  // without a table it is at 14.
  size_t label = 14 + 3 * colours;
  return label < size && data[label] == 0xFF;
}

int sizing_edge_of(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return 1;
    case HTTOPLEFT: return 2;
    case HTTOP: return 3;
    case HTTOPRIGHT: return 4;
    case HTRIGHT: return 5;
    case HTBOTTOMRIGHT: return 6;
    case HTBOTTOM: return 7;
    case HTBOTTOMLEFT: return 8;
  }
  return 0;
}

// A corner matches two of the tests, one for each direction. At the minimum it is the dragged edge
// that stops, so the opposite edge never moves: with right at 500 and a minimum width of 300, left
// goes no further than 200.
RECT propose_sizing_rect(RECT r, int edge, POINT cursor, POINT offset, SIZE min) {
  if (edge == 1 || edge == 2 || edge == 8) {
    r.left = cursor.x + offset.x;
    if (r.right - r.left < min.cx) r.left = r.right - min.cx;
  }
  if (edge == 4 || edge == 5 || edge == 6) {
    r.right = cursor.x + offset.x;
    if (r.right - r.left < min.cx) r.right = r.left + min.cx;
  }
  if (edge == 2 || edge == 3 || edge == 4) {
    r.top = cursor.y + offset.y;
    if (r.bottom - r.top < min.cy) r.top = r.bottom - min.cy;
  }
  if (edge == 6 || edge == 7 || edge == 8) {
    r.bottom = cursor.y + offset.y;
    if (r.bottom - r.top < min.cy) r.bottom = r.top + min.cy;
  }
  return r;
}

int info_fade_value(DWORD ms) {
  // Stepped once per millisecond as the fade is defined; past 2 s it has long reached the cap.
  double v = 0;
  for (DWORD t = 0; t < std::min<DWORD>(ms, 2000); ++t) v += (210 - v) * 0.01;
  // The curve aims at 210, above the cap, so that it really reaches 200, which the bar's timers
  // wait for to end a fade.
  return std::min(std::max(static_cast<int>(v), 0), 200);
}

}  // namespace g_t
