// How a picture's texture becomes a page's copy at its on-screen size: the texture's mip levels, the
// resampling pass with the level it reads, and the source rectangle's texture coordinates. Pure
// functions; UI thread.
#pragma once
#include <windows.h>

namespace g_t {

// Levels of a picture's texture: by the width alone, halved while above 1, at most 4.
int mip_count(int width);

enum class resample_kind_t { copy, enlarge, reduce };

struct resample_pass_t {
  resample_kind_t kind = resample_kind_t::copy;
  int level = 0;                         // the mip level read, through the point sampler pinned to it
  float constants[4] = {0, 0, 0, 0};     // texture size halved `level` times, destination size
};

// The pass for a source rectangle of src_w x src_h (in a tex_w x tex_h texture of `mips` levels) drawn
// into dst_w x dst_h. Only the widths decide between enlarging and reducing, and the level follows the
// whole texture's width, not the rectangle's. Sizes are at least 1.
resample_pass_t choose_resample_pass(int dst_w, int dst_h, int src_w, int src_h, int tex_w, int tex_h, int mips);

// Texture coordinates of a quad: u0 at the left, u1 at the right, v_top and v_bottom.
struct quad_uv_t {
  float u0 = 0, u1 = 1, v_top = 0, v_bottom = 1;
};

// The source rectangle as the resampling quad reads it. v = 0 is the picture's bottom row, so the top
// of the target reads the rectangle's highest v: the copy comes out top row first.
quad_uv_t resample_source_uv(int src_x, int src_y, int src_w, int src_h, int tex_w, int tex_h);

// Whether a page shows the right part of its picture: an item that is its own source shows the left
// part reading left to right, a second half the left part reading right to left.
bool takes_right_part(bool second_half, bool right_to_left);

// Where a page's rectangle starts in its picture: at the left (0, 0), or at the right (picture width -
// page width, picture height - page height).
POINT page_source_origin(bool right_part, int pic_w, int pic_h, int page_w, int page_h);

// Raises a size below 1 to 1.
inline int at_least_one(int v) { return v < 1 ? 1 : v; }

}  // namespace g_t
