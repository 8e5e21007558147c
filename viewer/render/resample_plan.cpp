// The viewer's resampling plan: mip levels, pass and level, source coordinates. Pure; UI thread.
#include "viewer/render/resample_plan.h"

namespace g_t {

// Does the arithmetic behind the texture code, with no device calls. The level count fixed when a
// texture is made comes back later as the limit on the level a reducing pass may read. A width of
// 1 gives 1 level, 5 gives 3, and 8 or more gives 4.
int mip_count(int width) {
  int count = 1;
  for (int w = width; w > 1 && count < 4; w /= 2) ++count;
  return count;
}

resample_pass_t choose_resample_pass(int dst_w, int dst_h, int src_w, int src_h, int tex_w, int tex_h, int mips) {
  resample_pass_t pass;
  if (src_w == dst_w && src_h == dst_h) {
    pass.kind = resample_kind_t::copy;
  } else if (src_w < dst_w) {
    pass.kind = resample_kind_t::enlarge;
  } else {
    pass.kind = resample_kind_t::reduce;
    // The division rounds down: a 4000-wide texture drawn 450 wide gives ratio 8 and level 2, so
    // the pass reads a 1000-wide level and has about 2.2 to 1 left to reduce.
    const int ratio = tex_w / dst_w;
    if (mips >= 2 && ratio >= 4) pass.level = 1;
    if (mips >= 3 && ratio >= 8) pass.level = 2;
    if (mips >= 4 && ratio >= 16) pass.level = 3;
  }
  float w = static_cast<float>(tex_w), h = static_cast<float>(tex_h);
  for (int i = 0; i < pass.level; ++i) {
    w /= 2;
    h /= 2;
  }
  pass.constants[0] = w;
  pass.constants[1] = h;
  pass.constants[2] = static_cast<float>(dst_w);
  pass.constants[3] = static_cast<float>(dst_h);
  return pass;
}

quad_uv_t resample_source_uv(int src_x, int src_y, int src_w, int src_h, int tex_w, int tex_h) {
  quad_uv_t uv;
  uv.u0 = static_cast<float>(src_x) / tex_w;
  uv.u1 = static_cast<float>(src_x + src_w) / tex_w;
  uv.v_top = static_cast<float>(src_y + src_h) / tex_h;
  uv.v_bottom = static_cast<float>(src_y) / tex_h;
  return uv;
}

bool takes_right_part(bool second_half, bool right_to_left) { return second_half != right_to_left; }

POINT page_source_origin(bool right_part, int pic_w, int pic_h, int page_w, int page_h) {
  if (!right_part) return POINT{0, 0};
  return POINT{pic_w - page_w, pic_h - page_h};
}

}  // namespace g_t
