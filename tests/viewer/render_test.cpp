// The viewer's frames on Wine's Direct3D 11: a small picture fixture drawn through the real view, its
// page copy and the back buffer read back through staging textures; the wait window and black frames;
// the spread's placement and offsets on the first frame of a page.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d11.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/threads/memory_mapped_file.h"
#include "tests/support/lost_device.h"
#include "tests/support/present_spy.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/pages_support.h"
#include "ui/device/dx11.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/wait_window.h"

namespace {

using g_t::test::pages_run_t;
using g_t::test::page_t;
using g_t::test::portrait;
using g_t::test::unknown_size;
using g_t::test::failed_load;
using item_t = g_t::viewer_view_t::item_t;

// 6 x 4, rows bottom-up, bytes blue, green, red, alpha; every pixel its own colour, pixel (2, 1) of the
// stored rows transparent.
constexpr int fixture_w = 6, fixture_h = 4;
std::vector<uint8_t> fixture() {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < fixture_h; ++row)
    for (int x = 0; x < fixture_w; ++x) {
      const uint8_t blue = static_cast<uint8_t>(20 + 40 * x), green = static_cast<uint8_t>(30 + 60 * row);
      const uint8_t red = static_cast<uint8_t>(250 - 40 * x), alpha = (x == 2 && row == 1) ? 0 : 255;
      bytes.insert(bytes.end(), {blue, green, red, alpha});
    }
  return bytes;
}

// Gives an item decoded pixels of w x h (bottom-up BGRA).
void give_pixels(item_t* item, int w, int h, const std::vector<uint8_t>& bytes) {
  item->pixels = g_t::memory_mapped_file_t::inst().alloc(static_cast<int>(bytes.size()));
  void* bits = item->pixels.map();
  ASSERT_NE(bits, nullptr);
  std::memcpy(bits, bytes.data(), bytes.size());
  item->pixels.unmap();
  item->size_known = true;
  item->full_width = item->header.biWidth = w;
  item->full_height = item->header.biHeight = h;
}

// Pages of w x h with plain grey pixels.
void give_grey(pages_run_t& run, int w, int h) {
  g_t::lock_t l(run.view()->lock);
  const std::vector<uint8_t> grey(static_cast<size_t>(w) * h * 4, 128);
  for (item_t* item : run.view()->items) give_pixels(item, w, h, grey);
}

// A texture's level 0 read back through a staging copy: R8G8B8A8 or B8G8R8A8 bytes, top row first.
std::vector<uint8_t> read_texture(ID3D11Resource* resource, int* width, int* height) {
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  g_t::com_ptr_t<ID3D11Texture2D> texture;
  resource->QueryInterface(__uuidof(ID3D11Texture2D), texture.put_void());
  D3D11_TEXTURE2D_DESC desc;
  texture->GetDesc(&desc);
  desc.MipLevels = 1;
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  desc.MiscFlags = 0;
  g_t::com_ptr_t<ID3D11Texture2D> staging;
  std::vector<uint8_t> out;
  if (FAILED(dx->dev->CreateTexture2D(&desc, nullptr, staging.put()))) return out;
  dx->dc->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, texture.get(), 0, nullptr);
  D3D11_MAPPED_SUBRESOURCE mapped = {};
  *width = desc.Width;
  *height = desc.Height;
  if (FAILED(dx->dc->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped))) return out;
  for (UINT y = 0; y < desc.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(y) * mapped.RowPitch;
    out.insert(out.end(), row, row + desc.Width * 4);
  }
  dx->dc->Unmap(staging.get(), 0);
  return out;
}

std::vector<uint8_t> read_srv(ID3D11ShaderResourceView* srv, int* width, int* height) {
  g_t::com_ptr_t<ID3D11Resource> resource;
  srv->GetResource(resource.put());
  return read_texture(resource.get(), width, height);
}

double spline36(double t) {
  const double a = std::fabs(t);
  if (a < 1) return ((13.0 / 11 * a - 453.0 / 209) * a - 3.0 / 209) * a + 1;
  if (a < 2) return ((-6.0 / 11 * a + 612.0 / 209) * a - 1038.0 / 209) * a + 540.0 / 209;
  if (a < 3) return ((1.0 / 11 * a - 159.0 / 209) * a + 434.0 / 209) * a - 384.0 / 209;
  return 0;
}

// The fixture enlarged to w x h by Spline36 as the page copy holds it: top row first, colour times alpha
// over the copy's black clear, channels in the stored order.
std::vector<double> spline36_copy(const std::vector<uint8_t>& pic, int w, int h) {
  std::vector<double> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = (x + 0.5) / w, v = 1.0 - (y + 0.5) / h;
      const double px = u * fixture_w - 0.5, py = v * fixture_h - 0.5;
      const int ix = static_cast<int>(std::floor(px)), iy = static_cast<int>(std::floor(py));
      double sum[4] = {0, 0, 0, 0};
      for (int j = -4; j <= 4; ++j)
        for (int k = -4; k <= 4; ++k) {
          const int tx = ix + k, ty = iy + j;
          if (tx < 0 || ty < 0 || tx >= fixture_w || ty >= fixture_h) continue;
          const double weight = spline36(k - (px - ix)) * spline36(j - (py - iy));
          for (int c = 0; c < 4; ++c) sum[c] += pic[(ty * fixture_w + tx) * 4 + c] / 255.0 * weight;
        }
      const double a = std::clamp(sum[3], 0.0, 1.0);
      for (int c = 0; c < 3; ++c) out.push_back(std::clamp(sum[c], 0.0, 1.0) * a * 255);
      out.push_back(a * 255);
    }
  return out;
}

// The last frame as it was about to be presented (a present may discard the back buffer).
struct frame_t {
  int w = 0, h = 0;
  std::vector<uint8_t> bytes;  // blue, green, red, alpha; top row first
  int presents = 0;
};
frame_t last_frame;
void keep_frame(g_t::viewer_view_t* view) {
  last_frame.bytes = g_t::test::read_back_buffer(view, &last_frame.w, &last_frame.h);
  ++last_frame.presents;
}
struct frame_watch_t {
  frame_watch_t() {
    last_frame = frame_t();
    g_t::viewer_view_t::before_present = keep_frame;
  }
  ~frame_watch_t() { g_t::viewer_view_t::before_present = nullptr; }
};

// A view of 200 x 100 showing the fixture as its one page.
struct fixture_run_t : pages_run_t {
  fixture_run_t() : pages_run_t(200, 100) {
    options(g_t::page_mode_single);
    build({{fixture_w, fixture_h}});
    g_t::lock_t l(view()->lock);
    give_pixels(view()->items[0], fixture_w, fixture_h, fixture());
  }
};

TEST(viewer_render, the_fixture_at_its_own_size_stands_upright_in_its_colours_and_opaque) {
  fixture_run_t run;
  run.zoom(100);
  frame_watch_t watch;
  run.view()->render();
  const int bw = last_frame.w;
  const std::vector<uint8_t>& back = last_frame.bytes;
  ASSERT_EQ(bw, 200);
  const RECT r = run.view()->page_rects[0];
  EXPECT_EQ(r.left, 97);
  EXPECT_EQ(r.top, 48);
  EXPECT_EQ(r.right - r.left, fixture_w);
  const std::vector<uint8_t> pic = fixture();
  for (int y = 0; y < fixture_h; ++y)
    for (int x = 0; x < fixture_w; ++x) {
      // The top row on screen is the last row stored; the back buffer is blue, green, red, alpha too.
      const uint8_t* want = &pic[((fixture_h - 1 - y) * fixture_w + x) * 4];
      const uint8_t* got = &back[((r.top + y) * bw + r.left + x) * 4];
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1) << "pixel " << x << ", " << y << " channel " << c;
      EXPECT_EQ(got[3], 255) << "opaque at " << x << ", " << y;
    }
  // Around the page the frame is black.
  const uint8_t* outside = &back[((r.top + 1) * bw + r.left - 2) * 4];
  EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}

TEST(viewer_render, the_enlarged_copy_keeps_the_transparent_pixel_translucent) {
  fixture_run_t run;
  run.zoom(200);
  run.view()->render();
  ASSERT_TRUE(run.view()->spread_srv[0]);
  int w = 0, h = 0;
  const std::vector<uint8_t> copy = read_srv(run.view()->spread_srv[0].get(), &w, &h);
  ASSERT_EQ(w, 2 * fixture_w);
  ASSERT_EQ(h, 2 * fixture_h);
  // Stored row 1 is the third row from the top: copy rows 4 and 5, columns 4 and 5.
  int lowest = 255;
  for (int y = 4; y < 6; ++y)
    for (int x = 4; x < 6; ++x) lowest = std::min<int>(lowest, copy[(y * w + x) * 4 + 3]);
  EXPECT_LT(lowest, 128) << "the transparent pixel shows through the enlargement";
  EXPECT_GT(lowest, 0) << "Spline36 spreads its neighbours over it";
  EXPECT_GT(copy[(1 * w + 10) * 4 + 3], 200) << "far from it the copy is nearly opaque";
}

TEST(viewer_render, a_target_one_pixel_wider_and_lower_takes_the_spline36_enlargement) {
  fixture_run_t run;
  run.zoom(100);
  run.view()->render();  // makes the picture's texture
  item_t* item = run.view()->items[0];
  ASSERT_NE(item->texture, nullptr);
  EXPECT_EQ(item->mip_levels, 3);
  g_t::com_ptr_t<ID3D11ShaderResourceView> copy;
  copy.attach(run.view()->update_resize_srv(fixture_w + 1, fixture_h - 1, item->texture, 0, 0, fixture_w, fixture_h,
                                            fixture_w, fixture_h, item->mip_levels));
  ASSERT_TRUE(copy);
  int w = 0, h = 0;
  const std::vector<uint8_t> got = read_srv(copy.get(), &w, &h);
  ASSERT_EQ(w, fixture_w + 1);
  ASSERT_EQ(h, fixture_h - 1);
  const std::vector<double> want = spline36_copy(fixture(), w, h);
  double worst = 0;
  for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::fabs(got[i] - want[i]));
  EXPECT_LE(worst, 3.0) << "the copy follows the Spline36 reference";
}

TEST(viewer_render, frames_without_a_ready_picture_draw_nothing_or_black) {
  pages_run_t run(300, 200);
  run.options(g_t::page_mode_single);
  run.zoom(100);
  g_t::viewer_view_t* view = run.view();
  frame_watch_t watch;
  auto centre_lit = [&] {
    if (last_frame.bytes.empty()) return false;
    const uint8_t* p = &last_frame.bytes[((last_frame.h / 2) * last_frame.w + last_frame.w / 2) * 4];
    return p[0] + p[1] + p[2] > 30;
  };

  // No items: the idle picture that reset drew stays; the frame is only presented.
  view->reset();
  view->render();
  EXPECT_EQ(last_frame.presents, 1);
  EXPECT_TRUE(centre_lit()) << "no items: the idle picture is what is presented";
  EXPECT_FALSE(view->wait_window->shown);

  // The first picture not decoded: the wait window, nothing drawn.
  run.build({{100, 100}});
  view->reset();
  run.build({{100, 100}});
  view->render();
  EXPECT_TRUE(view->wait_window->shown) << "not decoded";
  EXPECT_TRUE(centre_lit()) << "not decoded: nothing drawn over what was there";

  // A failed picture whose size is known: black, no wait window.
  {
    g_t::lock_t l(view->lock);
    view->items[0]->load_failed = true;
  }
  view->render();
  EXPECT_FALSE(view->wait_window->shown) << "failed";
  EXPECT_FALSE(centre_lit()) << "failed: black";
}

TEST(viewer_render, a_spread_right_to_left_puts_the_current_page_right_and_the_marks_at_the_spine) {
  pages_run_t run(1000, 700);
  run.options(g_t::page_mode_spread, true);
  run.zoom(25);
  run.build({portrait(), portrait()});
  give_grey(run, 600, 800);
  run.view()->render();
  const RECT* pages = run.view()->page_rects;
  const RECT* marks = run.view()->mark_rects;
  EXPECT_EQ(pages[1].right, pages[0].left) << "the next page on the left";
  EXPECT_EQ(pages[0].left, (1000 - 300) / 2 + 150);
  EXPECT_EQ(marks[0].left, pages[0].left) << "current page: mark at its left edge, the spine";
  EXPECT_EQ(marks[1].right, pages[1].right) << "next page: mark at its right edge, the spine";
  EXPECT_EQ(marks[0].top, 0);
  run.view()->timer->kill_timer();
}

TEST(viewer_render, a_wide_spread_starts_at_its_reading_start_or_entered_backwards_at_the_far_bottom_corner) {
  pages_run_t run(1000, 700);
  struct {
    bool rtl, backward;
    int x, y;
  } cases[] = {{false, false, 0, 0}, {true, false, 1000 - 1200, 0}, {false, true, 1000 - 1200, 700 - 800},
               {true, true, 0, 700 - 800}};
  for (const auto& c : cases) {
    run.options(g_t::page_mode_spread, c.rtl);
    run.zoom(100);
    run.build({portrait(), portrait()});
    give_grey(run, 600, 800);
    run.view()->set_page(0, c.backward, false);
    run.view()->render();
    EXPECT_EQ(run.view()->target_x, c.x) << "rtl " << c.rtl << ", backward " << c.backward;
    EXPECT_EQ(run.view()->target_y, c.y) << "rtl " << c.rtl << ", backward " << c.backward;
    EXPECT_TRUE(run.view()->offset_initialised);
    EXPECT_TRUE(run.view()->timer->armed) << "the smooth scroll runs to the start";
    run.view()->timer->kill_timer();
  }
}

TEST(viewer_render, a_spread_smaller_than_the_view_stays_centred_after_scrolling) {
  pages_run_t run(1000, 700);
  run.options(g_t::page_mode_spread);
  run.zoom(25);
  run.build({portrait(), portrait()});
  give_grey(run, 600, 800);
  run.view()->render();
  run.view()->timer->kill_timer();
  run.view()->target_x = -400;
  run.view()->offset_x = -300.5;
  run.view()->target_y = 90;
  run.view()->clip_offset();
  EXPECT_EQ(run.view()->target_x, (1000 - 300) / 2);
  EXPECT_DOUBLE_EQ(run.view()->offset_x, (1000 - 300) / 2);
  EXPECT_EQ(run.view()->target_y, (700 - 200) / 2);
}

TEST(viewer_render, unknown_page_sizes_are_fitted_without_dividing_and_draw_nothing) {
  pages_run_t run(1000, 700);
  g_t::viewer_view_t* view = run.view();
  for (int mode : {g_t::page_mode_single, g_t::page_mode_spread}) {
    run.options(mode);
    g_t::test::set_zoom(run.pane.get(), true, 4);  // a fit zoom that needs the sizes
    run.build({unknown_size(), unknown_size(), failed_load()});
    EXPECT_EQ(view->get_zoom(), -1) << "mode " << mode;
    // A size change and the offsets ask for the zoom and the layout again.
    ::SetWindowPos(view->hwnd(), nullptr, 0, 0, 900, 650, SWP_NOZORDER | SWP_NOACTIVATE);
    view->target_x = 7;
    view->clip_offset();
    EXPECT_EQ(view->target_x, 7) << "nothing to clip against";
    // A failed picture of unknown size: a black frame without a wait window.
    view->set_page(2, false, false);
    view->render();
    EXPECT_FALSE(view->wait_window->shown) << "mode " << mode;
    const RECT r = view->page_rects[0];
    EXPECT_EQ(r.right - r.left, 0) << "mode " << mode;
    run.zoom(100);
    view->set_page(0, false, false);
    view->target_x = 7;
    view->clip_offset();
    EXPECT_EQ(view->target_x, 7) << "zoomed, sizes unknown: untouched";
    ::SetWindowPos(view->hwnd(), nullptr, 0, 0, 1000, 700, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  view->timer->kill_timer();
}

// One picture of 1200 x 800 (bottom-up BGRA) cut into its left and right halves: a gradient with a grid
// and a ring around the middle, so that the halves meet into one image at the spine.
std::vector<uint8_t> half_of_picture(bool right) {
  std::vector<uint8_t> bytes;
  for (int row = 0; row < 800; ++row)
    for (int px = 0; px < 600; ++px) {
      const int x = px + (right ? 600 : 0), y = 799 - row;
      const double d = std::hypot(x - 600.0, y - 400.0);
      uint8_t b = 140, g = static_cast<uint8_t>(y * 255 / 800), r = static_cast<uint8_t>(x * 255 / 1200);
      if (x % 50 < 3 || y % 50 < 3) b = g = r = 30;
      if (std::fabs(d - 200) < 14) b = g = r = 250;
      bytes.insert(bytes.end(), {b, g, r, 255});
    }
  return bytes;
}

void save_frame(const wchar_t* name) {
  g_t::test::capture_t shot;
  shot.width = last_frame.w;
  shot.height = last_frame.h;
  for (size_t i = 0; i + 3 < last_frame.bytes.size(); i += 4)
    shot.pixels.push_back(last_frame.bytes[i] | last_frame.bytes[i + 1] << 8 | last_frame.bytes[i + 2] << 16);
  shot.save_bmp(g_t::get_module_dir() + name);
}

TEST(viewer_render, a_right_to_left_spread_with_its_overlays_and_the_loupe_across_the_spine) {
  pages_run_t run(1000, 700);
  g_t::viewer_view_t* view = run.view();
  run.options(g_t::page_mode_spread, true);
  run.zoom(-1);
  run.build({portrait(), portrait()});
  {
    g_t::lock_t l(view->lock);
    // Reading right to left the current page is the right one: the picture's right half.
    give_pixels(view->items[0], 600, 800, half_of_picture(true));
    give_pixels(view->items[1], 600, 800, half_of_picture(false));
    view->items[0]->bookmarked = true;
  }
  g_t::test::set_option(run.pane.get(), g_t::v_lupe, 1);
  view->show_overlay = true;
  view->render();  // places the spread
  view->timer->kill_timer();
  const RECT* pages = view->page_rects;
  ASSERT_EQ(pages[1].right, pages[0].left);
  view->is_mouse_inside = true;
  view->lupe_pos = POINT{pages[0].left, (pages[0].top + pages[0].bottom) / 2};
  frame_watch_t watch;
  view->render();
  save_frame(L"viewer_spread_rtl.bmp");
  // The loupe's square is magnified picture on both sides of the spine, not the black between pages.
  const int half = 150;
  for (int dx : {-half + 10, -10, 10, half - 10}) {
    const uint8_t* p = &last_frame.bytes[(view->lupe_pos.y * last_frame.w + view->lupe_pos.x + dx) * 4];
    EXPECT_GT(p[0] + p[1] + p[2], 60) << "loupe at " << dx;
  }

  // The full-screen layout: the marks clear the strip, the bars and the edge panels.
  run.host.layout = 3;
  run.host.left_panel = 480;
  g_t::viewer_window_t* pane = run.pane.get();
  const int top_min = pane->tool->calc_height(1000) + pane->menubar->calc_height() + pane->address_window->get_height();
  view->spread_srv[0].reset();
  view->spread_srv[1].reset();
  view->render();
  save_frame(L"viewer_spread_rtl_full_screen.bmp");
  const RECT* marks = view->mark_rects;
  EXPECT_EQ(marks[0].top, top_min);
  EXPECT_EQ(marks[1].top, top_min);
  EXPECT_EQ(marks[1].left, 480 + 16) << "moved right of the left panel";
  EXPECT_EQ(marks[0].left, pages[0].left) << "already clear, at the spine";
  run.host.layout = 0;
  run.host.left_panel = 0;
}

// ---- A lost graphics device

// The fixture enlarged, with the page-turn arrows and the page's mark over it: a picture texture, its
// resampled copy, the final pass and bitmaps of the view's Direct2D target. Frames drawn until the
// first page's offset has settled.
struct lost_device_run_t : fixture_run_t {
  lost_device_run_t() {
    zoom(200);
    view()->show_overlay = true;
    frame();
  }
  void frame() {
    ::RedrawWindow(view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    for (int i = 0; i < 100 && view()->timer->armed; ++i) g_t::test::pump_messages(20);
    ::RedrawWindow(view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  // The device goes while the view draws a frame.
  void lose_while_drawing(g_t::test::lost_device_t& device) {
    device.lose({view()->d2d_render_target.get()});
    ::RedrawWindow(view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_GT(device.failed_draws, 0);
    EXPECT_GT(device.failed_presents, 0);
  }
  // Two resizes before the program gets to its message loop again.
  void resize_while_lost(g_t::test::lost_device_t& device) {
    for (SIZE size : {SIZE{150, 80}, SIZE{200, 100}})
      ::SetWindowPos(view()->hwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    EXPECT_EQ(device.failed_resizes, 2);
  }
};

// The program's own path under Wine: each frame is copied into the view through GDI, so the screen
// shows it.
TEST(viewer_render, after_a_lost_device_the_view_shows_its_page_again_and_a_resize_is_no_failure) {
  lost_device_run_t run;
  g_t::viewer_view_t* view = run.view();
  const g_t::test::capture_t before = g_t::test::capture_window(view->hwnd());
  ASSERT_GT(before.lit_pixels(), 500) << "the view shows the page";

  g_t::test::lost_device_t device;
  run.lose_while_drawing(device);
  EXPECT_EQ(g_t::test::capture_window(view->hwnd()).lit_pixels(), 0) << "the lost device left the view blank";
  run.resize_while_lost(device);
  EXPECT_TRUE(device.wait_until_restored(
      [&] { return g_t::test::capture_window(view->hwnd()).pixels_apart(before) == 0; }))
      << g_t::test::capture_window(view->hwnd()).pixels_apart(before) << " pixels differ from the view before";

  // The new swap chain takes the next size.
  run.place_view(300, 150);
  DXGI_SWAP_CHAIN_DESC desc = {};
  ASSERT_TRUE(SUCCEEDED(view->swap_chain->GetDesc(&desc)));
  EXPECT_EQ(desc.BufferDesc.Width, 300u);
  EXPECT_EQ(desc.BufferDesc.Height, 150u);
  run.frame();
  EXPECT_GT(g_t::test::capture_window(view->hwnd()).lit_pixels(), 500);
}

// The path Windows takes, forced under Wine, where what the swap chain presents does not reach the
// screen: the frame is read as it is presented, and the new swap chain is seen presenting.
TEST(viewer_render, on_the_windows_path_a_lost_device_gives_the_view_a_new_swap_chain_showing_its_page) {
  g_t::test::present_spy_t spy;
  lost_device_run_t run;
  g_t::viewer_view_t* view = run.view();
  frame_watch_t watch;
  run.frame();
  const std::vector<uint8_t> before = last_frame.bytes;
  ASSERT_FALSE(before.empty());

  g_t::test::lost_device_t device;
  const size_t seen = spy.calls_for(view->hwnd()).size();
  run.lose_while_drawing(device);
  run.resize_while_lost(device);
  EXPECT_TRUE(device.wait_until_restored([&] { return spy.presented_since(view->hwnd(), seen); }))
      << "no frame presented after the loss";
  const std::vector<g_t::test::present_call_t> calls = spy.calls_for(view->hwnd(), seen);
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0].call, "CreateSwapChain");
  EXPECT_EQ(calls[1].call, "MakeWindowAssociation");
  for (const g_t::test::present_call_t& c : calls) EXPECT_TRUE(SUCCEEDED(c.result)) << c.call;
  EXPECT_TRUE(last_frame.bytes == before) << "the frame differs from the one before the loss";

  const size_t restored = spy.calls_for(view->hwnd()).size();
  run.place_view(300, 150);
  const std::vector<g_t::test::present_call_t> after = spy.calls_for(view->hwnd(), restored);
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].call, "ResizeBuffers");
  EXPECT_TRUE(SUCCEEDED(after[0].result));
}

}  // namespace
