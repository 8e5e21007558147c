// Where the controls of the viewer's tool strip go at a given width: left to right, wrapping group by
// group onto new rows. Pure functions; any thread.
#pragma once
#include <windows.h>

namespace g_t {

struct strip_widths_t {
  int bar[5] = {};     // widths of the five button bars
  int zoom = 100;      // the zoom slider, also the page slider's least width
  int page = 200;      // the page label
  int row = 32;        // the height of one row (every control's)
};

struct strip_places_t {
  RECT bar[5] = {};
  RECT zoom = {}, pages = {};
  int rows = 1;
};

// The first bar, the label and the second bar never wrap; the third bar, the zoom slider with the
// fourth bar, the fifth bar and the page slider each start a new row when they would pass `width`.
strip_places_t place_strip(const strip_widths_t& w, int width);

}  // namespace g_t
