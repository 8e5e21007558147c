// The busy indicator's spring, glow bitmaps and frames. find_spring on any thread; the rest on the
// indicator's thread.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cmath>

#include "core/async/fiber.h"
#include "core/base/cs.h"
#include "core/main_window/progress_window.h"

namespace g_t {

namespace {

// Steps of a swing from the centre with velocity `a` and stiffness `b` until the velocity turns negative,
// and the position reached then.
struct swing_t {
  int steps;
  float position;
};

swing_t swing(float a, float b) {
  float position = 0.0f, velocity = a;
  int steps = 0;
  // With a stiffness near 0 the velocity hardly falls, so the step limit is what ends the loop.
  while (velocity >= 0.0f && steps < 1000000) {
    // Velocity changes first and the new value moves the position. calc steps in the same order; a
    // different order there would not fit the constants found with this one.
    velocity -= b * position;
    position += velocity;
    ++steps;
  }
  return {steps, position};
}

HDC make_dib_dc(int w, int h, HBITMAP* bitmap, HGDIOBJ* first, uint32_t** bits) {
  BITMAPV4HEADER header = {};
  header.bV4Size = sizeof header;
  header.bV4Width = w;
  // A positive height makes the bitmap bottom-up, which the row index in paint_capsule relies on.
  header.bV4Height = h;
  header.bV4Planes = 1;
  header.bV4BitCount = 32;
  header.bV4V4Compression = BI_BITFIELDS;
  header.bV4RedMask = 0x00FF0000;
  header.bV4GreenMask = 0x0000FF00;
  header.bV4BlueMask = 0x000000FF;
  header.bV4AlphaMask = 0xFF000000;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  void* pixels = nullptr;
  *bitmap = ::CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &pixels, nullptr, 0);
  *first = ::SelectObject(dc, *bitmap);
  *bits = static_cast<uint32_t*>(pixels);
  return dc;
}

// Each channel must be within 0 to 255; a larger value would spill into its neighbour.
uint32_t argb(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

}  // namespace

// A capsule from x0 to x1 (two circles and the band between them) blended over the back buffer with
// edge coverage. The indicator paints it itself: a DC render target does not take over what the
// buffer already holds (the glow) everywhere the dot is drawn.
void progress_window_t::paint_capsule(float x0, float x1, float cy, float radius, uint32_t colour) {
  const float left = std::min(x0, x1), right = std::max(x0, x1);
  // The box has a margin for the soft edge and is clipped to the buffer, so a dot near the border
  // writes nothing outside it.
  const int y_from = std::max(0, static_cast<int>(cy - radius) - 1), y_to = std::min(height, static_cast<int>(cy + radius) + 2);
  const int x_from = std::max(0, static_cast<int>(left - radius) - 1), x_to = std::min(width, static_cast<int>(right + radius) + 2);
  for (int y = y_from; y < y_to; ++y)
    for (int x = x_from; x < x_to; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // The distance is taken to the nearest point of the segment: beside the band dx is 0, beyond
      // an end it is measured from that end's centre.
      const float nearest = std::clamp(px, left, right), dx = px - nearest, dy = py - cy;
      // The edge fades over one pixel. With radius 7, a distance of 6.5 gives 1, 7 gives 0.5 and
      // 7.5 gives 0.
      const float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      if (coverage <= 0.0f) continue;
      // Rows of the bottom-up buffer run from the bottom.
      uint32_t& dst = back_bits[static_cast<size_t>(height - 1 - y) * width + x];
      uint32_t out = 0;
      // Alpha is blended like the colours, which keeps the pixel premultiplied: 255 over 55 at
      // half coverage gives 155.
      for (int shift = 0; shift < 32; shift += 8) {
        const float d = static_cast<float>((dst >> shift) & 0xFF), c = static_cast<float>((colour >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(c * coverage + d * (1.0f - coverage))) << shift;
      }
      dst = out;
    }
}

progress_window_t::spring_t progress_window_t::find_spring() {
  // Two nested bisections, run once on first use and then shared. For each velocity the inner one
  // finds the stiffness whose swing peaks at 1.0; the outer one then adjusts the velocity to reach
  // 250 steps. The first try, 0.0055, takes about 286 steps and raises the lower bound; the next,
  // 0.00775, takes about 203 and lowers the upper one.
  static const spring_t found = [] {
    float a_low = 0.001f, a_high = 0.01f, a = 0, b = 0;
    for (int i = 0; i < 100; ++i) {
      a = (a_low + a_high) / 2;
      float b_low = 0.0f, b_high = 1.0f;
      for (int j = 0; j < 100; ++j) {
        b = (b_low + b_high) / 2;
        // Overshooting the edge means the spring is too weak, so the search moves to stiffer
        // values.
        if (swing(a, b).position > 1.0f)
          b_low = b;
        else
          b_high = b;
      }
      if (swing(a, b).steps > 250)
        a_low = a;
      else
        a_high = a;
    }
    return spring_t{a, b};
  }();
  return found;
}

void progress_window_t::build_bitmaps() {
  // Integer division rounds down: 100 x 25 at 96 DPI, 150 x 37 at 144.
  width = 100 * dpi / 96;
  height = 25 * dpi / 96;
  uint32_t *blue = nullptr, *grey = nullptr;
  back_dc = make_dib_dc(width, height, &bitmaps_[0], &first_bitmaps_[0], &back_bits);
  blue_dc = make_dib_dc(width, height, &bitmaps_[1], &first_bitmaps_[1], &blue);
  grey_dc = make_dib_dc(width, height, &bitmaps_[2], &first_bitmaps_[2], &grey);
  const int r = width / 2;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int dx = x - width / 2, dy = y - height / 2;
      // The factor 16 makes the glow an ellipse four times as wide as high, and the clamp leaves
      // everything outside it transparent. At 96 DPI r is 50: the centre gives i 50 and alpha 180,
      // a point 25 to the side gives i 37 and alpha 133.
      const int i = std::max(r * r - (dx * dx + 16 * dy * dy), 0) / r;
      const int alpha = 180 * i / r, g = 128 * i / r;
      const size_t at = static_cast<size_t>(y) * width + x;
      // The colours fade with the same i as alpha and never exceed it, as the premultiplied format
      // of UpdateLayeredWindow requires.
      blue[at] = argb(alpha, 0, 97 * i / r, 174 * i / r);
      grey[at] = argb(alpha, g, g, g);
    }
}

void progress_window_t::free_bitmaps() {
  HDC* dcs[] = {&back_dc, &blue_dc, &grey_dc};
  for (int k = 0; k < 3; ++k) {
    // Nothing exists yet on the first call from on_created. Otherwise the DC gets its original
    // bitmap back before deletion, since GDI does not delete a bitmap that is still selected.
    if (!*dcs[k]) continue;
    ::SelectObject(*dcs[k], first_bitmaps_[k]);
    ::DeleteDC(*dcs[k]);
    ::DeleteObject(bitmaps_[k]);
    *dcs[k] = nullptr;
    bitmaps_[k] = nullptr;
  }
  back_bits = nullptr;
}

void progress_window_t::calc() {
  lock_t lock(cs_t::inst());
  const DWORD now = ::timeGetTime();
  // One step per millisecond, so a 16 ms frame makes 16. The unsigned difference stays right when
  // the clock wraps, and after a stall the time beyond 500 ms is dropped.
  const DWORD n = std::min<DWORD>(now - last_time, 500);
  for (DWORD step = 0; step < n; ++step)
    for (int k = ring_head; k != ring_tail; k = (k + 1) % ring_capacity) {
      oscillator_t& o = ring[k];
      o.velocity -= b * o.position;
      o.position += o.velocity;
    }
  last_time = start_time = now;
}

// Copies a glow over the whole previous frame, then paints the dots through back_bits. GdiFlush
// has to come between them, because GDI may still be holding the copy in its batch when the pixels
// are written directly.
void progress_window_t::draw_back_dc() {
  if (!back_dc) return;
  // Grey while an operation's own code runs on the UI thread, blue while that thread waits.
  HDC glow = fibers_running_count() != 0 ? grey_dc : blue_dc;
  ::BitBlt(back_dc, 0, 0, width, height, glow, 0, 0, SRCCOPY);
  ::GdiFlush();
  const float cy = height / 2.0f, base_radius = static_cast<float>(7 * dpi / 96);
  {
    lock_t lock(cs_t::inst());
    for (int k = ring_head; k != ring_tail; k = (k + 1) % ring_capacity) {
      const oscillator_t& o = ring[k];
      // At width 100 the swing runs from x 15 to 85, which leaves room for the dot's radius inside
      // the window.
      const float x = width / 2.0f + 0.35f * width * o.position, radius = base_radius * o.size;
      // The streak grows with speed: a velocity of 0.0051 gives 15 pixels at 96 DPI and 22 at 144.
      const int trail = static_cast<int>(std::trunc(std::fabs(o.velocity) * 3000.0f)) * dpi / 96;
      // The sign follows the velocity, so the streak lies behind the dot in either direction.
      const float length = o.velocity < 0 ? -static_cast<float>(trail) : static_cast<float>(trail);
      // A black capsule 1.2 times as thick goes first and remains as an outline around the white
      // one.
      paint_capsule(x - length, x, cy, radius * 1.2f, 0xFF000000u);
      paint_capsule(x - length, x, cy, radius, 0xFFFFFFFFu);
    }
  }
  RECT r;
  ::GetWindowRect(hwnd(), &r);
  // The window's own position is passed back, so the update leaves it where centre put it.
  POINT position = {r.left, r.top}, origin = {0, 0};
  SIZE size = {width, height};
  // The constant 200 scales the per-pixel alpha further: the glow's peak of 180 ends at about 141.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 200, AC_SRC_ALPHA};
  HDC screen = ::GetDC(nullptr);
  ::UpdateLayeredWindow(hwnd(), screen, &position, &size, back_dc, &origin, 0, &blend, ULW_ALPHA);
  ::ReleaseDC(nullptr, screen);
}

}  // namespace g_t
