// The arithmetic of a main window's sizes, placement and opening, as plain functions of their inputs so
// that each rule can be checked on its own. Any thread.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace g_t {

constexpr int layouts_total = 6;

// One layout's pane widths and pins; widths in 96-DPI units.
struct layout_record_t {
  int left_width = 200;   // the tree as shown
  int right_width = 200;  // the playlist as shown, its splitter included
  int v_split1 = 200;     // the tree's width the user chose with the left splitter
  int v_split2 = 200;     // the playlist's width the user chose with the right splitter
  bool tree_pin = false;
  bool playlist_pin = false;
};

struct pane_widths_t {
  int left, right;
};

// The widths the tree and the playlist are shown at when the user chose `v_split1` and `v_split2` and
// the client is `width_96` wide (96-DPI units): the centre keeps 380 units; the wider side pane gives
// way first, but not below the narrower one, and the rest is shared; at most 16..400 and 20..400.
pane_widths_t derive_widths(int v_split1, int v_split2, int width_96);

// The splits a splitter stores for its x in client pixels.
int v_split1_of(int x, int dpi);
int v_split2_of(int client_width, int x, int dpi);

// A DPI read from the settings: a damaged "config.ini" may hold 0 or less, which would divide by zero.
inline int sane_dpi(int dpi) { return dpi > 0 ? dpi : 96; }

// The frame a top-level window of the main program adds around a client at `dpi`, as extra width and
// height.
using frame_size_fn = SIZE (*)(int dpi);
SIZE frame_size_at(int dpi);

// A window's outer size stored at DPI `from` as the outer size for a monitor of DPI `to`: the client part
// scales with the DPI unless `dpi_abs`.
SIZE apply_size_rule(SIZE stored, int from, int to, bool dpi_abs, frame_size_fn frame = frame_size_at);

// Where a clone of the window at `source` goes, `size` big, inside the work area `work`: 50 pixels down-
// left, else up-right, up-left or down-right, the first that fits; else down-left pushed into the area.
POINT place_clone(const RECT& source, SIZE size, const RECT& work);

// Whether a GIF file's first block after its header and colour table is an application extension (the
// mark of an animation). A file too short to hold that byte is no animation.
bool is_animated_gif(const uint8_t* data, size_t size);

// The border a sizing drag holds, numbered clockwise from the left (1 left .. 8 bottom-left); 0 for a
// hit that is no border.
int sizing_edge_of(LRESULT hit);

// The rectangle a sizing drag of `edge` proposes for the cursor at `cursor`: the dragged edges follow the
// cursor plus `offset`, and stop where the rectangle would become smaller than `min`.
RECT propose_sizing_rect(RECT rect, int edge, POINT cursor, POINT offset, SIZE min);

// The information bar's opacity `ms` milliseconds into a fade: 210 * (1 - 0.99^ms), truncated, at most 200.
int info_fade_value(DWORD ms);

}  // namespace g_t
