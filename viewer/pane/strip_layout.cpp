// Where the controls of the viewer's tool strip go. Pure functions; any thread.
#include "viewer/pane/strip_layout.h"

namespace g_t {

strip_places_t place_strip(const strip_widths_t& w, int width) {
  strip_places_t out;
  int x = 0, y = 0;
  auto wrap_for = [&](int needed) {
    if (x + needed > width) {
      x = 0;
      y += w.row;
      ++out.rows;
    }
  };
  auto put = [&](RECT* r, int cx) {
    *r = {x, y, x + cx, y + w.row};
    x += cx;
  };
  put(&out.bar[0], w.bar[0]);
  x += w.page;
  put(&out.bar[1], w.bar[1]);
  wrap_for(w.bar[2]);
  put(&out.bar[2], w.bar[2]);
  wrap_for(w.zoom + w.bar[3]);
  put(&out.zoom, w.zoom);
  put(&out.bar[3], w.bar[3]);
  wrap_for(w.bar[4]);
  put(&out.bar[4], w.bar[4]);
  wrap_for(w.zoom);
  put(&out.pages, width - x);
  return out;
}

}  // namespace g_t
