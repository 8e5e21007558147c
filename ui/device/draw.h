// Drawing helpers of the toolkit: theme gradients, triangles and arrow heads, ellipses, lines. They draw
// between the caller's BeginDraw and EndDraw. UI thread.
#pragma once
#include <windows.h>
#include <d2d1_1.h>

#include "core/base/com_ptr.h"
#include "ui/device/dx11.h"

namespace g_t {

// A new theme gradient (top colour at y 0, bottom colour at y 1); `pressed` swaps the two colours.
com_ptr_t<ID2D1LinearGradientBrush> create_linear_brush(ID2D1RenderTarget* rt, bool pressed, color_t color);
// A new veil for disabled areas: white at alpha 0.5 on top, 0.7 below.
com_ptr_t<ID2D1LinearGradientBrush> create_disable_brush(ID2D1RenderTarget* rt);
// One of the device's cached brushes (no new reference): white and black ignore `pressed`; unknown
// colours give black.
ID2D1LinearGradientBrush* get_def_rt_brush(bool pressed, color_t color);

// Fills `rc` with a theme gradient stretched from its top edge to its bottom edge.
void fill_rect(ID2D1RenderTarget* rt, const RECT* rc, bool pressed, color_t color);
// The same with a given gradient brush, whose transform is left set.
void fill_rect(ID2D1RenderTarget* rt, const RECT* rc, ID2D1LinearGradientBrush* brush);
// Fills the triangle with a theme gradient stretched over its vertical extent.
void fill_triangle(ID2D1RenderTarget* rt, const POINT* p1, const POINT* p2, const POINT* p3, bool pressed,
                   color_t color);
// A white arrow head centred in `rc`: direction 0 left, 1 up, 2 right, 3 down; others draw nothing.
void fill_triangle(ID2D1RenderTarget* rt, RECT* rc, int direction);
// The three corners of that arrow head (all at (0, 0) for an unknown direction).
void arrow_points(const RECT& rc, int direction, D2D1_POINT_2F out[3]);
// Fills the ellipse inscribed in `rc` with opaque white.
void fill_ellipse(ID2D1RenderTarget* rt, const RECT* rc);
// A one-pixel grey line through the centres of the pixels (x0, y0) and (x1, y1).
void draw_line(ID2D1RenderTarget* rt, int x0, int y0, int x1, int y1);

}  // namespace g_t
