// The glow image: intensities of the bands around (and for the sizing frame, inside) a rectangle. UI
// thread.
#include <algorithm>
#include <cmath>

#include "ui/widgets/glow/shadow_window.h"

namespace g_t {

namespace {

// The hover blue at half opacity at full intensity, premultiplied.
uint32_t glow_pixel(int k, int s) {
  uint32_t blue = 174 * k / s, green = 97 * k / s, alpha = 128 * k / s;
  return alpha << 24 | green << 8 | blue;
}

class image_t {
 public:
  image_t(uint32_t* pixels, int width, int height, int s) : pixels_(pixels), width_(width), height_(height), s_(s) {}
  // (x, y) counted from the top-left corner.
  void set(int x, int y, int k) { pixels_[static_cast<size_t>(height_ - 1 - y) * width_ + x] = glow_pixel(k, s_); }

 private:
  uint32_t* pixels_;
  int width_, height_, s_;
};

}  // namespace

void paint_glow(uint32_t* pixels, int width, int height, int s, bool inner) {
  if (s <= 0) return;
  image_t image(pixels, width, height, s);
  const int right = width - s, bottom = height - s;  // the rectangle is [s, right) x [s, bottom)
  for (int d = 1; d <= s; ++d) {
    int k = s - d + 1;
    for (int x = s; x < right; ++x) {
      image.set(x, s - d, k);
      image.set(x, bottom - 1 + d, k);
    }
    for (int y = s; y < bottom; ++y) {
      image.set(s - d, y, k);
      image.set(right - 1 + d, y, k);
    }
  }
  // Corners: offsets from the corner pixel that touches the rectangle diagonally.
  for (int dy = 0; dy < s; ++dy) {
    for (int dx = 0; dx < s; ++dx) {
      int k = std::max(0, s - static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy))));
      image.set(s - 1 - dx, s - 1 - dy, k);
      image.set(right + dx, s - 1 - dy, k);
      image.set(s - 1 - dx, bottom + dy, k);
      image.set(right + dx, bottom + dy, k);
    }
  }
  if (!inner) return;
  const int rw = right - s, rh = bottom - s;
  for (int y = 0; y < rh; ++y) {
    int dt = y, db = rh - 1 - y;
    if (db < s)
      for (int x = 0; x < rw; ++x) image.set(s + x, s + y, s - db);
    if (dt < s)
      for (int x = 0; x < rw; ++x) image.set(s + x, s + y, s - 1 - dt);
  }
  for (int y = 0; y < rh; ++y) {
    int dt = y, db = rh - 1 - y;
    for (int x = 0; x < rw; ++x) {
      int dl = x, dr = rw - 1 - x;
      if (dl < s && dl < db && dl <= dt) image.set(s + x, s + y, s - dl);
      if (dr < s && dr < db - 1 && dr < dt) image.set(s + x, s + y, s - 1 - dr);
    }
  }
}

}  // namespace g_t
