// The overlay's pieces in one process: the copy's place on the 4-pixel grid, the click-or-drag rule, the
// cursor of the start message, the hatch drawn on the GPU against a CPU reference, the embedded shaders
// and the watchdog of guarded operations that run inside each other.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "helpers/overlay/hang_guard.h"
#include "helpers/overlay/hatch_gpu.h"
#include "helpers/overlay/move_geometry.h"
#include "resources/moving_hatch_ids.h"
#include "tests/support/process.h"
#include "tests/support/shader_container.h"

namespace {

using namespace g_t;
using g_t::test::wait_until;

TEST(overlay_geometry, the_copy_stays_on_the_4_pixel_grid_and_the_phase_keeps_the_rest_with_its_sign) {
  struct {
    int p, window, phase;
  } cases[] = {{-5, -4, -1}, {-4, -4, 0}, {-3, 0, -3}, {-1, 0, -1},     {0, 0, 0},
               {1, 0, 1},    {3, 0, 3},   {4, 4, 0},   {5, 4, 1},       {1283, 1280, 3},
               {-12347, -12344, -3}};
  for (auto c : cases) {
    grid_position_t g = grid_position(c.p);
    EXPECT_EQ(g.window, c.window) << c.p;
    EXPECT_EQ(g.phase, c.phase) << c.p;
    EXPECT_EQ(g.window + g.phase, c.p) << c.p << ": the image lands where the cursor put it";
  }
}

TEST(overlay_geometry, a_press_becomes_a_drag_after_a_quarter_second_or_beyond_3_pixels) {
  struct {
    uint32_t elapsed;
    int dx, dy;
    bool drag;
  } cases[] = {{0, 0, 0, false},  {249, 3, -3, false}, {100, -3, 3, false}, {250, 0, 0, true},
               {0, 4, 0, true},   {0, 0, -4, true},    {0, -4, 0, true},    {0, 0, 4, true}};
  for (auto c : cases)
    EXPECT_EQ(is_drag(c.elapsed, c.dx, c.dy), c.drag) << c.elapsed << " ms, " << c.dx << ", " << c.dy;
}

TEST(overlay_geometry, the_start_message_carries_signed_16_bit_cursor_coordinates) {
  POINT cases[] = {{-5, -7}, {32767, -32768}, {1279, 1023}, {-1, 0}, {0, -1}};
  for (POINT c : cases) {
    // As the owners pack it: each coordinate cut to 16 bits.
    LPARAM packed = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
    POINT got = cursor_from_lparam(packed);
    EXPECT_EQ(got.x, c.x);
    EXPECT_EQ(got.y, c.y);
  }
}

// -- drawing ----------------------------------------------------------------------------------------------

constexpr int frame_w = 21, frame_h = 14;  // the capture's buffer
constexpr int image_w = 17, image_h = 10;  // the window's image in its top-left corner; the rest is empty

uint32_t frame_pixel(int x, int y) {  // 0xAARRGGBB
  if (x >= image_w || y >= image_h) return 0;
  // Blue 255 in the first column: lifting by 1/255 must saturate there, not wrap.
  uint32_t r = 40 + x * 9, g = 30 + y * 13, b = x == 0 ? 255 : 200 - x * 3;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// What the copy must show at (x, y) of its window for a frame drawn at (phase_x, phase_y).
uint32_t expected_pixel(int x, int y, int phase_x, int phase_y) {
  const int i = x - phase_x, j = y - phase_y;
  if (i < 0 || j < 0 || i >= frame_w || j >= frame_h) return 0xFF000000u;  // left as cleared: opaque black
  const uint32_t c = frame_pixel(i, j);
  if (!(c >> 24)) return 0;  // no image: black, alpha 0
  if ((x & 3) == (y & 3)) return 0xFF000000u;  // a hatch diagonal of the screen's grid: black, the colour key
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min<uint32_t>(((c >> shift) & 0xFF) + 1, 255) << shift;
  return out;
}

TEST(overlay_drawing, the_copy_shows_the_frame_lifted_by_one_with_the_hatch_diagonals_black_at_every_phase) {
  hatch_gpu_t gpu;
  ASSERT_TRUE(gpu.init());
  std::vector<uint32_t> pixels(frame_w * frame_h);
  for (int y = 0; y < frame_h; ++y)
    for (int x = 0; x < frame_w; ++x) pixels[y * frame_w + x] = frame_pixel(x, y);
  D3D11_TEXTURE2D_DESC desc = texture_2d_desc(frame_w, frame_h, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_BIND_SHADER_RESOURCE);
  D3D11_SUBRESOURCE_DATA init = {pixels.data(), frame_w * 4, 0};
  com_ptr_t<ID3D11Texture2D> frame, target, readback;
  ASSERT_TRUE(SUCCEEDED(gpu.device->CreateTexture2D(&desc, &init, frame.put())));
  desc.BindFlags = D3D11_BIND_RENDER_TARGET;
  ASSERT_TRUE(SUCCEEDED(gpu.device->CreateTexture2D(&desc, nullptr, target.put())));
  com_ptr_t<ID3D11RenderTargetView> view;
  ASSERT_TRUE(SUCCEEDED(gpu.device->CreateRenderTargetView(target.get(), nullptr, view.put())));
  desc.Usage = D3D11_USAGE_STAGING;
  desc.BindFlags = 0;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  ASSERT_TRUE(SUCCEEDED(gpu.device->CreateTexture2D(&desc, nullptr, readback.put())));

  struct {
    int x, y;
  } phases[] = {{0, 0}, {1, 2}, {3, 3}, {-1, -3}, {-3, 1}, {2, -2}};
  for (auto phase : phases) {
    gpu.draw(frame.get(), view.get(), phase.x, phase.y);
    gpu.context->CopyResource(readback.get(), target.get());
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    ASSERT_TRUE(SUCCEEDED(gpu.context->Map(readback.get(), 0, D3D11_MAP_READ, 0, &mapped)));
    int wrong = 0;
    for (int y = 0; y < frame_h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(mapped.pData) + y * mapped.RowPitch);
      for (int x = 0; x < frame_w; ++x) {
        uint32_t want = expected_pixel(x, y, phase.x, phase.y);
        if (row[x] != want && wrong++ < 5)
          ADD_FAILURE() << "phase (" << phase.x << ", " << phase.y << ") at (" << x << ", " << y << "): " << std::hex
                        << row[x] << " instead of " << want;
      }
    }
    gpu.context->Unmap(readback.get(), 0);
    EXPECT_EQ(wrong, 0) << "phase (" << phase.x << ", " << phase.y << ")";
  }
}

TEST(overlay_drawing, both_shaders_are_containers_with_the_checksum_windows_verifies) {
  test::expect_shader_container(test::shader_resource_bytes(IDR_HATCH_VS), 1, "vertex shader 202");
  test::expect_shader_container(test::shader_resource_bytes(IDR_HATCH_PS), 0, "pixel shader 203");
}

// -- the watchdog of guarded operations --------------------------------------------------------------------

std::atomic<int> late_operations{0};

// A watchdog of the test's own (never destroyed: its loop runs as long as the process), which counts
// where the overlay's would restart the process.
watchdog_t& counting_watchdog() {
  static watchdog_t* watchdog = new watchdog_t([] { ++late_operations; });
  return *watchdog;
}

TEST(overlay_watchdog, an_operation_outlasting_its_guard_is_caught_even_after_an_inner_guarded_one_ended) {
  // An operation that waits on another thread handles messages sent to it meanwhile; their guards must
  // not leave the waiting operation unguarded once they end.
  watchdog_t& watchdog = counting_watchdog();
  late_operations = 0;
  {
    hang_guard_t outer(300, watchdog);
    { hang_guard_t inner(5000, watchdog); }
    EXPECT_TRUE(wait_until(5000, [] { return late_operations > 0; })) << "the outer operation went unnoticed";
  }
  // Operations that end in time are never reported, nested or not.
  late_operations = 0;
  {
    hang_guard_t outer(2000, watchdog);
    { hang_guard_t inner(2000, watchdog); }
  }
  EXPECT_FALSE(wait_until(500, [] { return late_operations > 0; }));
}

}  // namespace
