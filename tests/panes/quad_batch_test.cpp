// The quad batch on the shared shaders: 17 textured quads in a window's swap chain, read back from the
// back buffer before Present and compared with colours computed here; the capture is saved as a bitmap.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/handles.h"
#include "panes/filelist/paint/quad_batch.h"
#include "panes/filelist/paint/text_texture.h"
#include "panes/filelist/view/filelist_view.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/dx11.h"

namespace {

using g_t::com_ptr_t;
namespace t = g_t::test;
using quad_batch_t = g_t::filelist_view_t::quad_batch_t;

constexpr int target_w = 360, target_h = 260;

struct rgb_t {
  int r, g, b;
};

// A texture of w x h pixels given in GDI's byte order (blue, green, red, alpha), rows as stored.
com_ptr_t<ID3D11ShaderResourceView> make_texture(const std::vector<uint8_t>& bgra, int w, int h) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = w;
  desc.Height = h;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_IMMUTABLE;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  D3D11_SUBRESOURCE_DATA sd = {bgra.data(), static_cast<UINT>(w) * 4, 0};
  com_ptr_t<ID3D11Texture2D> texture;
  com_ptr_t<ID3D11ShaderResourceView> srv;
  EXPECT_TRUE(SUCCEEDED(dx->dev->CreateTexture2D(&desc, &sd, texture.put())));
  if (texture) {
    EXPECT_TRUE(SUCCEEDED(dx->dev->CreateShaderResourceView(texture.get(), nullptr, srv.put())));
  }
  return srv;
}

// Rows of a bottom-up picture: the picture's top half `top`, its bottom half `bottom`, bottom row first.
std::vector<uint8_t> bottom_up_picture(int w, int h, rgb_t top, rgb_t bottom) {
  std::vector<uint8_t> px;
  for (int stored_row = 0; stored_row < h; ++stored_row) {
    rgb_t c = stored_row < h / 2 ? bottom : top;
    for (int x = 0; x < w; ++x) px.insert(px.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255});
  }
  return px;
}

HWND make_window() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"quad_batch_test_window";
  ::RegisterClassW(&wc);
  RECT r = {0, 0, target_w, target_h};
  HWND window = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"quad batch test", WS_POPUP,
                                  40, 40, r.right, r.bottom, nullptr, nullptr, wc.hInstance, nullptr);
  // Never activated, the window stays unmanaged on the X server, and Wine destroys it without waiting.
  if (window) ::ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

using t::read_back;

bool same(uint32_t c, rgb_t e) {
  return std::abs(t::red(c) - e.r) <= 1 && std::abs(t::green(c) - e.g) <= 1 && std::abs(t::blue(c) - e.b) <= 1;
}

std::string text(uint32_t c) {
  return std::to_string(t::red(c)) + "," + std::to_string(t::green(c)) + "," + std::to_string(t::blue(c));
}

class quad_batch_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
};

TEST_F(quad_batch_test, seventeen_quads_show_their_own_textures_the_right_way_up) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  g_t::window_t window(make_window());
  ASSERT_TRUE(window);
  DXGI_SWAP_CHAIN_DESC1 sc_desc = {};
  sc_desc.Width = target_w;
  sc_desc.Height = target_h;
  sc_desc.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  sc_desc.SampleDesc = {1, 0};
  sc_desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  sc_desc.BufferCount = 1;
  sc_desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
  com_ptr_t<IDXGISwapChain1> swap_chain;
  ASSERT_TRUE(SUCCEEDED(
      dx->factory->CreateSwapChainForHwnd(dx->dev.get(), window.get(), &sc_desc, nullptr, nullptr, swap_chain.put())));
  com_ptr_t<ID3D11Texture2D> back_buffer;
  ASSERT_TRUE(SUCCEEDED(swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), back_buffer.put_void())));
  com_ptr_t<ID3D11RenderTargetView> rtv;
  ASSERT_TRUE(SUCCEEDED(dx->dev->CreateRenderTargetView(back_buffer.get(), nullptr, rtv.put())));

  g_t::filelist_view_t view;
  const g_t::filelist_view_t::dx11_res_t& res = view.dx11_res;
  ID3D11DeviceContext* dc = dx->dc.get();
  const float black[4] = {0, 0, 0, 1}, blend_factor[4] = {0, 0, 0, 0};
  dc->ClearRenderTargetView(rtv.get(), black);
  // The pipeline as the painting routine sets it before the first quad.
  dc->IASetInputLayout(res.input_layout.get());
  dc->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
  dc->VSSetShader(res.vertex_shader.get(), nullptr, 0);
  dc->PSSetShader(res.pixel_shader.get(), nullptr, 0);
  ID3D11SamplerState* sampler = res.sampler.get();
  dc->PSSetSamplers(0, 1, &sampler);
  dc->OMSetBlendState(res.blend_state.get(), blend_factor, 0xFFFFFFFF);
  ID3D11RenderTargetView* target = rtv.get();
  dc->OMSetRenderTargets(1, &target, nullptr);
  D3D11_VIEWPORT viewport = {0, 0, float(target_w), float(target_h), 0, 1};
  dc->RSSetViewports(1, &viewport);

  // 17 solid quads of distinct colours, none alike with red and blue swapped: 16 fill one batch (the 16th
  // draws it) and the 17th goes to slot 0 of the next.
  const rgb_t colours[17] = {{255, 0, 0},     {0, 200, 0},    {30, 60, 255},  {255, 255, 0},  {0, 255, 255},
                             {200, 0, 120},   {128, 128, 128}, {255, 128, 0},  {90, 40, 10},   {10, 90, 40},
                             {40, 10, 90},    {250, 180, 200}, {180, 250, 20}, {20, 130, 170}, {160, 100, 220},
                             {255, 255, 255}, {120, 200, 90}};
  std::vector<com_ptr_t<ID3D11ShaderResourceView>> textures;
  std::vector<RECT> rects;
  float quad[quad_batch_t::floats_per_quad];
  {
    quad_batch_t batch(&view);
    for (int i = 0; i < 17; ++i) {
      rgb_t c = colours[i];
      std::vector<uint8_t> px;
      for (int p = 0; p < 16; ++p) px.insert(px.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255});
      textures.push_back(make_texture(px, 4, 4));
      RECT r = {10 + (i % 6) * 56, 10 + (i / 6) * 50, 10 + (i % 6) * 56 + 46, 10 + (i / 6) * 50 + 40};
      rects.push_back(r);
      batch.make_quad(quad, r, target_w, target_h, false);
      EXPECT_EQ(quad[5], float(i % 16)) << "slot of quad " << i;
      batch.add(quad, textures.back().get());
      EXPECT_EQ(batch.count, uint32_t(i == 15 ? 0 : (i + 1) % 16)) << "after quad " << i;
    }
  }  // the batch's end draws the 17th

  // A bottom-up picture, orange above green; a pure red picture (GDI bytes 0, 0, 255).
  const rgb_t orange = {255, 128, 0}, green = {0, 200, 0}, red = {255, 0, 0};
  com_ptr_t<ID3D11ShaderResourceView> picture = make_texture(bottom_up_picture(8, 8, orange, green), 8, 8);
  com_ptr_t<ID3D11ShaderResourceView> red_picture = make_texture(bottom_up_picture(4, 4, red, red), 4, 4);
  const RECT picture_rect = {10, 170, 74, 234}, red_rect = {90, 170, 130, 210};
  {
    quad_batch_t batch(&view);
    batch.make_quad(quad, picture_rect, target_w, target_h, false);
    batch.add(quad, picture.get());
    batch.make_quad(quad, red_rect, target_w, target_h, false);
    batch.add(quad, red_picture.get());
    batch.flush();
    EXPECT_EQ(batch.count, 0u);
  }

  // A top-down text texture, the text at the top of a box twice its height, drawn as names are: with the
  // text manager's sampler and blend state.
  g_t::font_handle_t font(::CreateFontW(-16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                                        DEFAULT_PITCH, L"Tahoma"));
  g_t::text_texture_t name;
  name.create(L"WWWW", font.get(), 80, 40, DT_SINGLELINE | DT_LEFT | DT_TOP | DT_NOPREFIX);
  name.create_srv();
  ASSERT_TRUE(name.srv);
  const RECT name_rect = {150, 170, 230, 210};
  g_t::text_texture_mgr_t* text_mgr = g_t::text_texture_mgr_t::inst();
  ID3D11SamplerState* text_sampler = text_mgr->sampler_state.get();
  dc->PSSetSamplers(0, 1, &text_sampler);
  dc->OMSetBlendState(text_mgr->blend_state.get(), blend_factor, 0xFFFFFFFF);
  {
    quad_batch_t batch(&view);
    batch.make_quad(quad, name_rect, target_w, target_h, true);
    batch.add(quad, name.srv.get());
  }

  t::capture_t shot = read_back(back_buffer.get());
  swap_chain->Present(0, 0);
  ASSERT_EQ(shot.width, target_w);
  ASSERT_EQ(shot.height, target_h);
  shot.save_bmp(g_t::get_module_dir() + L"filelist_quad_batch_test.bmp");

  // Each colour fills its own rectangle: its corners (2 pixels in) and its centre.
  for (int i = 0; i < 17; ++i) {
    const RECT& r = rects[i];
    POINT probes[] = {{r.left + 2, r.top + 2},
                      {r.right - 3, r.top + 2},
                      {r.left + 2, r.bottom - 3},
                      {r.right - 3, r.bottom - 3},
                      {(r.left + r.right) / 2, (r.top + r.bottom) / 2}};
    for (POINT p : probes)
      EXPECT_TRUE(same(shot.at(p.x, p.y), colours[i])) << "quad " << i << " at " << p.x << "," << p.y << ": "
                                                       << text(shot.at(p.x, p.y));
  }
  // Between the quads the cleared black shows.
  EXPECT_TRUE(same(shot.at(5, 5), {0, 0, 0}));
  EXPECT_TRUE(same(shot.at(60, 30), {0, 0, 0}));

  // The bottom-up picture shows its top row at the top; pure red stays red.
  for (int x : {12, 42, 71}) {
    EXPECT_TRUE(same(shot.at(x, picture_rect.top + 2), orange)) << text(shot.at(x, picture_rect.top + 2));
    EXPECT_TRUE(same(shot.at(x, picture_rect.top + 20), orange)) << text(shot.at(x, picture_rect.top + 20));
    EXPECT_TRUE(same(shot.at(x, picture_rect.bottom - 20), green)) << text(shot.at(x, picture_rect.bottom - 20));
    EXPECT_TRUE(same(shot.at(x, picture_rect.bottom - 3), green)) << text(shot.at(x, picture_rect.bottom - 3));
  }
  EXPECT_TRUE(same(shot.at(110, 190), red)) << text(shot.at(110, 190));

  // The text texture lands pixel for pixel, first row at the top: the region's white strokes and black.
  g_t::mmf_resource_t::mapper_t mapper(&name.region);
  ASSERT_TRUE(mapper.view);
  const uint8_t* px = static_cast<const uint8_t*>(mapper.view);
  int mismatches = 0, lit_top = 0, lit_bottom = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) {
      const uint8_t* p = px + (y * 80 + x) * 4;
      uint32_t c = shot.at(name_rect.left + x, name_rect.top + y);
      mismatches += !same(c, {p[2], p[1], p[0]});
      (y < 20 ? lit_top : lit_bottom) += t::green(c) > 128;
    }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(lit_top, 50);
  EXPECT_EQ(lit_bottom, 0);
}

}  // namespace
