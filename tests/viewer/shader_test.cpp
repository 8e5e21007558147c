// The image viewer's pixel shaders drawn on the device with the bindings the view uses (quad, constants,
// sampler, blend over the black clear), read back and compared with a reference computed here from the
// shaders' maths: border texels 0, uv at the pixel centres as the quad maps them, outputs clamped before
// the blend.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d11.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"
#include "viewer/render/viewer_dx11_res.h"

namespace {

using g_t::com_ptr_t;
using res_t = g_t::viewer_view_t::dx11_res_t;

// A picture with its mip levels, each in R8G8B8A8 byte order.
struct picture_t {
  // Rows are tightly packed, w * 4 bytes each with no padding; draw() passes that same figure as
  // the row pitch when it uploads a level.
  struct level_t {
    int w, h;
    std::vector<uint8_t> bytes;
    // One channel, 0..1; 0 outside the level (border addressing).
    double at(int x, int y, int c) const {
      if (x < 0 || y < 0 || x >= w || y >= h) return 0.0;
      // With w = 16, texel (3, 2) is number 2 * 16 + 3 = 35, so its red byte is at 140. The size_t
      // cast keeps the product out of int.
      return bytes[(static_cast<size_t>(y) * w + x) * 4 + c] / 255.0;
    }
  };
  std::vector<level_t> levels;
};

enum class pattern_t { noise, bright_texel, edge };
const char* name_of(pattern_t p) {
  return p == pattern_t::noise ? "noise with alpha" : p == pattern_t::bright_texel ? "one bright texel" : "edge";
}

// Fills each level on its own from the pattern rather than shrinking the one above. Sizes halve
// with integer division, as Direct3D expects of a mip chain: 180 x 88 gives 90 x 44, then 45 x 22.
// Nothing holds a size at 1, so callers must ask for no more levels than both sides allow.
picture_t make_picture(pattern_t pattern, int w, int h, int levels) {
  picture_t pic;
  // The fixed seed gives the same noise on every run. One generator serves all the levels, so
  // their noise differs and reading the wrong level shows up in the comparison.
  std::mt19937 random(1234);
  for (int l = 0; l < levels; ++l, w /= 2, h /= 2) {
    picture_t::level_t level{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &level.bytes[(static_cast<size_t>(y) * w + x) * 4];
        for (int c = 0; c < 4; ++c) {
          switch (pattern) {
            case pattern_t::noise: p[c] = static_cast<uint8_t>(random() & 0xFF); break;
            // Alpha is 255 everywhere, so the blend leaves the colours alone. In a 16 x 12 level
            // the lit texel is (8, 6).
            case pattern_t::bright_texel: p[c] = (c == 3 || (x == w / 2 && y == h / 2)) ? 255 : 0; break;
            case pattern_t::edge: p[c] = (c == 3 || x >= w / 2) ? 255 : 0; break;
          }
        }
      }
    pic.levels.push_back(std::move(level));
  }
  return pic;
}

// One shader's output before the blend, in the render target's byte order, at texture coordinate (u, v).
using shader_ref_t = std::function<void(double u, double v, double out[4])>;

struct drawn_t {
  int w, h;
  std::vector<uint8_t> bytes;
};

// Uploads the picture, draws one quad over a new dw x dh target and returns the target's bytes
// with the row padding removed. The device context is shared, so the function sets each stage it
// depends on and unbinds its own texture and target at the end. If a view can't be made or the
// readback can't be mapped, it records a test failure and returns no bytes.
drawn_t draw(const picture_t& pic, int dw, int dh, DXGI_FORMAT format, ID3D11PixelShader* shader,
             ID3D11SamplerState* sampler, const float constants[4]) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  ID3D11Device* dev = dx->dev.get();
  ID3D11DeviceContext* dc = dx->dc.get();
  const res_t& res = res_t::inst();
  drawn_t out{dw, dh, {}};

  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = pic.levels[0].w;
  desc.Height = pic.levels[0].h;
  desc.MipLevels = static_cast<UINT>(pic.levels.size());
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  std::vector<D3D11_SUBRESOURCE_DATA> init;
  // Direct3D wants one entry for each mip level, largest first. The entries point into the
  // picture's own vectors, which have to stay in place until CreateTexture2D returns. The slice
  // pitch of 0 has no meaning for a 2D texture.
  for (const auto& l : pic.levels) init.push_back({l.bytes.data(), static_cast<UINT>(l.w * 4), 0});
  com_ptr_t<ID3D11Texture2D> texture;
  EXPECT_TRUE(SUCCEEDED(dev->CreateTexture2D(&desc, init.data(), texture.put())));
  com_ptr_t<ID3D11ShaderResourceView> srv;
  // A null description makes the view span all the mip levels, which leaves the choice of level to
  // the sampler.
  EXPECT_TRUE(SUCCEEDED(dev->CreateShaderResourceView(texture.get(), nullptr, srv.put())));

  D3D11_TEXTURE2D_DESC t_desc = {};
  t_desc.Width = dw;
  t_desc.Height = dh;
  t_desc.MipLevels = 1;
  t_desc.ArraySize = 1;
  t_desc.Format = format;
  t_desc.SampleDesc = {1, 0};
  t_desc.Usage = D3D11_USAGE_DEFAULT;
  t_desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
  com_ptr_t<ID3D11Texture2D> target;
  EXPECT_TRUE(SUCCEEDED(dev->CreateTexture2D(&t_desc, nullptr, target.put())));
  com_ptr_t<ID3D11RenderTargetView> rtv;
  EXPECT_TRUE(SUCCEEDED(dev->CreateRenderTargetView(target.get(), nullptr, rtv.put())));
  if (!srv || !rtv) return out;

  const float black[4] = {0, 0, 0, 1};
  dc->ClearRenderTargetView(rtv.get(), black);
  ID3D11RenderTargetView* rtvs[] = {rtv.get()};
  dc->OMSetRenderTargets(1, rtvs, nullptr);
  D3D11_VIEWPORT viewport = {0, 0, static_cast<float>(dw), static_cast<float>(dh), 0, 1};
  dc->RSSetViewports(1, &viewport);
  float quad[res_t::vertex_count * 5];
  // The quad is upright in texture space, with v = 1 at its top, and reference() has to mirror
  // that. A change to these bounds needs the same change there.
  res_t::fill_quad(quad, 0, 1, 1, 0);
  dc->UpdateSubresource(res.vertex_buffer.get(), 0, nullptr, quad, 0, 0);
  dc->UpdateSubresource(res.const_buffer.get(), 0, nullptr, constants, 0, 0);
  UINT stride = res_t::vertex_bytes, offset = 0;
  ID3D11Buffer* vb = res.vertex_buffer.get();
  dc->IASetVertexBuffers(0, 1, &vb, &stride, &offset);
  dc->IASetInputLayout(res.input_layout.get());
  dc->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
  dc->VSSetShader(res.vertex_shader.get(), nullptr, 0);
  // A hull, domain or geometry shader left on the shared context by earlier drawing would still
  // run, so these three stages are emptied.
  dc->HSSetShader(nullptr, nullptr, 0);
  dc->DSSetShader(nullptr, nullptr, 0);
  dc->GSSetShader(nullptr, nullptr, 0);
  dc->PSSetShader(shader, nullptr, 0);
  ID3D11ShaderResourceView* srvs[] = {srv.get()};
  dc->PSSetShaderResources(0, 1, srvs);
  dc->PSSetSamplers(0, 1, &sampler);
  ID3D11Buffer* cb = res.const_buffer.get();
  dc->PSSetConstantBuffers(0, 1, &cb);
  const float factor[4] = {0, 0, 0, 0};
  dc->OMSetBlendState(res.blend_state.get(), factor, 0xFFFFFFFF);
  dc->Draw(4, 0);

  // The CPU can't map a default-usage render target, so its contents go through a staging texture.
  // CopyResource needs the same size and format, hence the reused description; staging usage
  // allows no bind flags.
  t_desc.Usage = D3D11_USAGE_STAGING;
  t_desc.BindFlags = 0;
  t_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  com_ptr_t<ID3D11Texture2D> readback;
  EXPECT_TRUE(SUCCEEDED(dev->CreateTexture2D(&t_desc, nullptr, readback.put())));
  dc->CopyResource(readback.get(), target.get());
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  EXPECT_TRUE(SUCCEEDED(dc->Map(readback.get(), 0, D3D11_MAP_READ, 0, &mapped)));
  if (!mapped.pData) return out;
  for (int y = 0; y < dh; ++y) {
    // The driver may pad rows, so the source steps by RowPitch while only dw * 4 bytes are kept. A
    // 21 pixel wide target keeps 84 bytes of each row, whatever the pitch.
    const auto* row = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
    out.bytes.insert(out.bytes.end(), row, row + dw * 4);
  }
  dc->Unmap(readback.get(), 0);
  // The context holds references to whatever is bound. Clearing the slots lets the texture and
  // target go when their pointers leave scope, and keeps them out of the next draw.
  ID3D11ShaderResourceView* none[] = {nullptr};
  dc->PSSetShaderResources(0, 1, none);
  dc->OMSetRenderTargets(0, nullptr, nullptr);
  return out;
}

// The reference picture: the shader's output at each pixel centre, clamped, blended over opaque black.
std::vector<double> reference(int dw, int dh, const shader_ref_t& shader) {
  std::vector<double> out;
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      // In a 16 x 12 target the first pixel has u = 0.5 / 16 = 0.03125 and v = 1 - 0.5 / 12 =
      // 0.958, which falls in texel row 11: the output is upside down relative to the stored rows.
      double u = (x + 0.5) / dw, v = 1.0 - (y + 0.5) / dh;  // the quad's top samples v = 1
      double o[4];
      shader(u, v, o);
      double a = std::clamp(o[3], 0.0, 1.0);
      // Over black the destination adds nothing to the colour, so only source times alpha remains.
      // A colour and alpha of 0.5 each give 63.75. The alpha expected is the shader's own, with
      // nothing added from the clear's 1.
      for (int c = 0; c < 3; ++c) out.push_back(std::clamp(o[c], 0.0, 1.0) * a * 255.0);
      out.push_back(a * 255.0);
    }
  return out;
}

struct compared_t {
  double worst = 0;  // largest difference from the rounded reference, in 8-bit steps
  double psnr = 0;
};

// Pairs the two by index, so both must be row by row from the top with the same channel order.
compared_t compare(const drawn_t& drawn, const std::vector<double>& expected) {
  compared_t r;
  double squares = 0;
  for (size_t i = 0; i < expected.size() && i < drawn.bytes.size(); ++i) {
    double d = drawn.bytes[i] - std::round(expected[i]);
    r.worst = std::max(r.worst, std::fabs(d));
    squares += d * d;
  }
  double mse = squares / expected.size();
  // Identical pictures have a zero mean square error, which would divide by zero, so 999 stands
  // for a perfect match.
  r.psnr = mse == 0 ? 999 : 10 * std::log10(255.0 * 255.0 / mse);
  return r;
}

// Point sample of a level at a texture coordinate.
double sample(const picture_t::level_t& l, double u, double v, int c) {
  // At a 1:1 scale the pixel centre lands mid-texel: u = 3.5 / 16 times 16 is 3.5, and the floor
  // picks texel 3.
  return l.at(static_cast<int>(std::floor(u * l.w)), static_cast<int>(std::floor(v * l.h)), c);
}

// Piecewise cubic that is 1 at 0 and 0 at the other whole distances, so a sample exactly on a
// texel returns that texel. Weights can be negative: halfway between texels they are about 0.599,
// -0.118 and 0.020 on each side, which add up to 1 in all.
double spline36(double x) {
  double a = std::fabs(x);
  if (a < 1) return ((13.0 / 11 * a - 453.0 / 209) * a - 3.0 / 209) * a + 1;
  if (a < 2) return ((-6.0 / 11 * a + 612.0 / 209) * a - 1038.0 / 209) * a + 540.0 / 209;
  if (a < 3) return ((1.0 / 11 * a - 159.0 / 209) * a + 434.0 / 209) * a - 384.0 / 209;
  return 0;
}

// The distance t is in destination pixels. Near 0 the quotient tends to 0 / 0, so its limit of 1
// is used; at the threshold the true value is within 0.002 of that. The function has no cutoff of
// its own, so the caller's tap window bounds it.
double sinc_window(double t) {
  if (t * t < 0.001) return 1;
  return std::sin(t) * std::sin(3 * t) / (3 * t * t);
}

class viewer_shaders : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built, so COM is ready when the res member fetches the
  // shared resources.
  static void SetUpTestSuite() { g_t::test::init_com(); }
  const res_t& res = res_t::inst();
  const pattern_t patterns[3] = {pattern_t::noise, pattern_t::bright_texel, pattern_t::edge};
};

TEST_F(viewer_shaders, the_one_to_one_copy_keeps_the_colour_and_makes_the_alpha_opaque) {
  for (pattern_t p : patterns) {
    picture_t pic = make_picture(p, 16, 12, 1);
    const float constants[4] = {16, 12, 16, 12};
    drawn_t drawn = draw(pic, 16, 12, DXGI_FORMAT_R8G8B8A8_UNORM, res.nor_ps.get(), res.sampler0.get(), constants);
    auto expected = reference(16, 12, [&](double u, double v, double o[4]) {
      for (int c = 0; c < 3; ++c) o[c] = sample(pic.levels[0], u, v, c);
      // The noise picture has varying alpha. Expecting 1 here means the colours must arrive
      // undimmed by the blend.
      o[3] = 1;
    });
    compared_t r = compare(drawn, expected);
    EXPECT_LE(r.worst, 1.0) << name_of(p);
    // Stricter than the comparison above, which would let an alpha of 254 through.
    for (size_t i = 3; i < drawn.bytes.size(); i += 4) ASSERT_EQ(drawn.bytes[i], 255) << name_of(p);
  }
}

TEST_F(viewer_shaders, the_enlargement_follows_the_spline36_kernel) {
  struct {
    int dw, dh;
  } cases[] = {{21, 16}, {40, 30}};  // 16 x 12 by 1.3 and by 2.5
  for (auto c : cases)
    for (pattern_t p : patterns) {
      picture_t pic = make_picture(p, 16, 12, 1);
      const float constants[4] = {16, 12, static_cast<float>(c.dw), static_cast<float>(c.dh)};
      drawn_t drawn = draw(pic, c.dw, c.dh, DXGI_FORMAT_R8G8B8A8_UNORM, res.mag_ps.get(), res.sampler0.get(), constants);
      const picture_t::level_t& l = pic.levels[0];
      auto expected = reference(c.dw, c.dh, [&](double u, double v, double o[4]) {
        // Texel centres sit at half coordinates, hence the 0.5. For the first of 40 pixels over 16
        // texels, sx = 0.0125 * 16 - 0.5 = -0.3, so bx = -1 and the fraction is 0.7. Texel -1 is
        // border and adds 0, while texel 0 is weighted by spline36(0.3).
        double sx = u * l.w - 0.5, sy = v * l.h - 0.5, bx = std::floor(sx), by = std::floor(sy);
        for (int ch = 0; ch < 4; ++ch) o[ch] = 0;
        // The kernel is zero from distance 3 on and the fraction is below 1, so only offsets -2 to
        // 3 can count. The wider loop adds zeros and drops no tap.
        for (int ky = -4; ky <= 4; ++ky)
          for (int kx = -4; kx <= 4; ++kx) {
            double w = spline36(kx - (sx - bx)) * spline36(ky - (sy - by));
            for (int ch = 0; ch < 4; ++ch) o[ch] += l.at(static_cast<int>(bx) + kx, static_cast<int>(by) + ky, ch) * w;
          }
      });
      compared_t r = compare(drawn, expected);
      EXPECT_LE(r.worst, 1.0) << name_of(p) << " to " << c.dw << " x " << c.dh;
    }
}

TEST_F(viewer_shaders, the_windowed_sinc_reduction_reads_the_level_its_sampler_picks) {
  struct {
    const char* label;
    // w and h are the size of level 0, and level is the one the reference reads. It has to be the
    // level the row's sampler selects: 100 x 52 with level 1 means filtering 50 x 26 down to 20 x
    // 10, a remaining 2.5:1.
    int w, h, levels, level, dw, dh;
    ID3D11SamplerState* sampler;
  } cases[] = {
      {"2:1 from level 0", 40, 30, 1, 0, 20, 15, res.sampler0.get()},
      {"3.3:1 from level 0", 66, 33, 1, 0, 20, 10, res.sampler0.get()},
      {"5:1 from level 1", 100, 52, 2, 1, 20, 10, res.sampler1.get()},
      {"9:1 from level 2", 180, 88, 3, 2, 20, 10, res.sampler2.get()},
  };
  for (auto c : cases)
    for (pattern_t p : patterns) {
      picture_t pic = make_picture(p, c.w, c.h, c.levels);
      const picture_t::level_t& l = pic.levels[c.level];
      // The source size handed to the shader is that of the level being read, not of level 0.
      const float constants[4] = {static_cast<float>(l.w), static_cast<float>(l.h), static_cast<float>(c.dw),
                                  static_cast<float>(c.dh)};
      drawn_t drawn = draw(pic, c.dw, c.dh, DXGI_FORMAT_R8G8B8A8_UNORM, res.min_ps.get(), c.sampler, constants);
      auto expected = reference(c.dw, c.dh, [&](double u, double v, double o[4]) {
        double qx = u * c.dw, qy = v * c.dh;
        // Nine taps run from three texels before the base texel to five after it. Going from 40 to
        // 20, pixel 10 has u = 0.525, so the base is floor(20.5) = 20 and the taps are 17 to 25.
        double bx = std::floor(u * l.w - 0.5) - 3, by = std::floor(v * l.h - 0.5) - 3, weights = 0;
        for (int ch = 0; ch < 4; ++ch) o[ch] = 0;
        for (int i = 0; i < 9; ++i)
          for (int j = 0; j < 9; ++j) {
            double px = bx + j, py = by + i;
            double w = sinc_window(qx - (px + 0.5) / l.w * c.dw) * sinc_window(qy - (py + 0.5) / l.h * c.dh);
            for (int ch = 0; ch < 4; ++ch) o[ch] += l.at(static_cast<int>(px), static_cast<int>(py), ch) * w;
            weights += w;
          }
        // The weights don't add up to 1, so the sum is divided out. Border taps add no colour but
        // their weight still counts, which darkens the picture's rim.
        for (int ch = 0; ch < 4; ++ch) o[ch] /= weights;
      });
      compared_t r = compare(drawn, expected);
      // 50 dB is a mean square error of about 0.65, so single values may be off by more than one
      // step provided the picture as a whole is close.
      EXPECT_GE(r.psnr, 50.0) << c.label << ", " << name_of(p) << " (worst " << r.worst << ")";
    }
}

TEST_F(viewer_shaders, the_coverage_reduction_averages_the_pixels_under_each_destination_pixel) {
  for (pattern_t p : patterns) {
    picture_t pic = make_picture(p, 100, 50, 1);
    const float constants[4] = {100, 50, 20, 10};
    drawn_t drawn = draw(pic, 20, 10, DXGI_FORMAT_R8G8B8A8_UNORM, res.lanczos_ps.get(), res.sampler0.get(), constants);
    const picture_t::level_t& l = pic.levels[0];
    auto expected = reference(20, 10, [&](double u, double v, double o[4]) {
      // Edges of the destination pixel's footprint in source texels. The first pixel has u =
      // 0.025, giving lx = 0 and rx = 5; its taps start at floor(2) - 6 = -4 and end at 7, which
      // covers the footprint.
      double lx = (u - 0.5 / 20) * l.w, rx = (u + 0.5 / 20) * l.w, ly = (v - 0.5 / 10) * l.h, ry = (v + 0.5 / 10) * l.h;
      double bx = std::floor(u * l.w - 0.5) - 6, by = std::floor(v * l.h - 0.5) - 6;
      for (int ch = 0; ch < 4; ++ch) o[ch] = 0;
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
          double px = bx + j, py = by + i;
          // Length of texel [px, px + 1] that lies inside [lx, rx]. For a footprint of 0 to 5,
          // texel 4 gives min(1, 5) = 1 and texel 5 gives min(0, 6) = 0. The formula relies on a
          // footprint at least one texel wide.
          double wx = std::clamp(std::min(rx - px, px + 1 - lx), 0.0, 1.0);
          double wy = std::clamp(std::min(ry - py, py + 1 - ly), 0.0, 1.0);
          for (int ch = 0; ch < 4; ++ch) o[ch] += l.at(static_cast<int>(px), static_cast<int>(py), ch) * wx * wy;
        }
      // The footprint is 5 x 5 texels, so the sum is scaled by 1 / 25.
      for (int ch = 0; ch < 4; ++ch) o[ch] *= (20.0 / 100) * (10.0 / 50);
    });
    compared_t r = compare(drawn, expected);
    EXPECT_LE(r.worst, 1.0) << name_of(p);
  }
}

TEST_F(viewer_shaders, the_final_pass_sharpens_by_its_strength_and_swaps_red_and_blue) {
  for (float strength : {0.0f, 0.25f, 0.6f})
    for (pattern_t p : patterns) {
      picture_t pic = make_picture(p, 16, 12, 1);
      // This pass takes the size of one texel and the strength, unlike the scaling shaders, which
      // take source and destination sizes.
      const float constants[4] = {1.0f / 16, 1.0f / 12, strength, 0};
      // The window's back buffer is B8G8R8A8: with the swap, its bytes come out in the texture's order.
      drawn_t drawn = draw(pic, 16, 12, DXGI_FORMAT_B8G8R8A8_UNORM, res.pixel_shader.get(), res.sampler.get(), constants);
      const picture_t::level_t& l = pic.levels[0];
      auto expected = reference(16, 12, [&](double u, double v, double o[4]) {
        int x = static_cast<int>(std::floor(u * l.w)), y = static_cast<int>(std::floor(v * l.h));
        for (int ch = 0; ch < 4; ++ch) {
          double centre = l.at(x, y, ch), ring = 0;
          for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
              if (i || j) ring += l.at(x + j, y + i, ch);
          // Equals centre + strength * (centre - mean of the 3 x 3 block). Strength 0 is a plain
          // copy, and a flat area stays as it is because its ring is 8 times the centre. Next to
          // the bright texel, a strength of 0.6 gives -0.067, which reference() clamps to 0. Alpha
          // goes through the same sum.
          o[ch] = centre * (1 + strength * 8.0 / 9) - ring * strength / 9;
        }
      });
      compared_t r = compare(drawn, expected);
      EXPECT_LE(r.worst, 1.0) << "strength " << strength << ", " << name_of(p);
    }
}

}  // namespace
