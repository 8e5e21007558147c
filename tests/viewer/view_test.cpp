// The image viewer's view object: the idle picture and its fit, DPI changes, an unused view's threads,
// the loaders' search order, the frame timer after a stall and the wait overlay's dimming.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "core/clients/sandbox.h"
#include "tests/support/present_spy.h"
#include "tests/support/process.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/view_support.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"
#include "viewer/view/wait_window.h"

namespace {

using namespace g_t::test;
using g_t::viewer_view_t;

TEST(viewer_search, the_loaders_take_the_pages_nearest_the_centre_first_within_the_preload_reach) {
  struct {
    int n, c, p;
    std::vector<int> order;
  } cases[] = {
      {10, 4, 0, {}},
      {10, 4, 1, {4}},
      {10, 9, 3, {9, 8, 7}},  // 10 and 11 lie past the list
      {10, 4, 3, {4, 3, 5, 2, 6}},
      {3, 0, 10, {0, 1, 2}},
      {0, 0, 10, {}},
  };
  for (const auto& c : cases) {
    std::vector<int> order;
    for (int k = 0; k < 2 * c.n; ++k) {
      int candidate;
      if (g_t::picture_search_candidate(k, c.c, c.p, &candidate) && candidate >= 0 && candidate < c.n)
        order.push_back(candidate);
    }
    EXPECT_EQ(order, c.order) << "n " << c.n << ", centre " << c.c << ", preload " << c.p;
  }
}

TEST(viewer_idle_picture, the_picture_fits_the_view_keeping_its_square_shape_and_centred) {
  struct {
    unsigned w, h;
    float left, top, width, height;
  } cases[] = {{1000, 500, 250, 0, 500, 500}, {300, 900, 0, 300, 300, 300}, {16, 16, 0, 0, 16, 16}};
  for (auto c : cases) {
    D2D1_RECT_F r = viewer_view_t::idle_picture_rect(c.w, c.h, 2048, 2048);
    EXPECT_EQ(r.left, c.left) << c.w << " x " << c.h;
    EXPECT_EQ(r.top, c.top) << c.w << " x " << c.h;
    EXPECT_EQ(r.right - r.left, c.width) << c.w << " x " << c.h;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.w << " x " << c.h;
  }
}

TEST(viewer_view, reset_draws_the_idle_picture_where_it_fits_over_black) {
  viewer_run_t run;
  struct {
    int w, h;
    RECT picture;
  } cases[] = {{1000, 500, {250, 0, 750, 500}}, {300, 600, {0, 150, 300, 450}}};
  for (auto c : cases) {
    run.place_view(c.w, c.h);
    run.view()->reset();
    int bw = 0, bh = 0;
    std::vector<uint8_t> bytes = read_back_buffer(run.view(), &bw, &bh);
    ASSERT_EQ(bw, c.w);
    ASSERT_EQ(bh, c.h);
    auto lit = [&](int x, int y) {
      const uint8_t* p = &bytes[(static_cast<size_t>(y) * bw + x) * 4];
      return p[0] + p[1] + p[2] > 30;
    };
    const RECT& r = c.picture;
    // Just inside each corner of the picture's square it is lit; just outside, where there is room, black.
    EXPECT_TRUE(lit(r.left + 2, r.top + 2) && lit(r.right - 3, r.top + 2) && lit(r.left + 2, r.bottom - 3) &&
                lit(r.right - 3, r.bottom - 3))
        << c.w << " x " << c.h;
    if (r.left > 2) {
      EXPECT_FALSE(lit(r.left - 3, c.h / 2) || lit(r.right + 2, c.h / 2)) << c.w << " x " << c.h;
    }
    if (r.top > 2) {
      EXPECT_FALSE(lit(c.w / 2, r.top - 3) || lit(c.w / 2, r.bottom + 2)) << c.w << " x " << c.h;
    }
  }
  // What reset drew, to look at. (A present to a child window does not reach the virtual display's
  // screen under Wine, so the back buffer is the picture.)
  capture_t shot;
  int bw = 0, bh = 0;
  std::vector<uint8_t> bytes = read_back_buffer(run.view(), &bw, &bh);
  shot.width = bw;
  shot.height = bh;
  for (size_t i = 0; i + 3 < bytes.size(); i += 4)
    shot.pixels.push_back(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16);
  shot.save_bmp(g_t::get_module_dir() + L"viewer_idle_picture.bmp");
}

TEST(viewer_view, a_dpi_change_scales_the_edge_marks_and_the_wait_overlay) {
  viewer_run_t run;
  struct {
    int dpi, edge, font, width, height;
  } cases[] = {{144, 72, 108, 150, 45}, {120, 60, 90, 125, 37}, {96, 48, 72, 100, 30}};
  for (auto c : cases) {
    run.view()->change_dpi(c.dpi);
    const viewer_view_t::wait_window_t* wait = run.view()->wait_window;
    EXPECT_EQ(run.view()->edge_mark_size, c.edge) << c.dpi;
    LOGFONTW font = {};
    ::GetObjectW(wait->font.get(), sizeof font, &font);
    EXPECT_EQ(font.lfHeight, c.font) << c.dpi;
    EXPECT_EQ(wait->width_metric, c.width) << c.dpi;
    EXPECT_EQ(wait->height_metric, c.height) << c.dpi;
    EXPECT_EQ(wait->dpi, c.dpi);
  }
}

// The path Windows takes, forced under Wine: the swap chain presents into the view window itself.
TEST(viewer_view, the_windows_path_makes_resizes_and_presents_a_swap_chain_of_the_view_window) {
  EXPECT_EQ(g_t::view_present_path, g_t::present_path_t::gdi_copy) << "the program's own choice under Wine";
  present_spy_t spy;
  viewer_run_t run;
  run.place_view(500, 300);
  run.place_view(320, 200);
  run.view()->render();
  spy.expect_whole_path(run.view()->hwnd());
}

TEST(viewer_view, a_view_built_and_destroyed_unused_leaves_no_thread_behind) {
  viewer_run_t run;  // the device, the shared objects and the pool are built once, by the first view
  pump_messages(50);
  run.pane.reset();
  pump_messages(50);
  const int before = thread_count();
  run.pane = std::make_unique<g_t::viewer_window_t>(&run.host);
  // The view's four loaders and its timer, beside the threads of the pane's address bar.
  EXPECT_GE(thread_count(), before + 5) << "four loaders and the timer while the view lives";
  run.pane.reset();
  // Threads told to end may take a moment to be gone.
  for (int i = 0; i < 40 && thread_count() != before; ++i) pump_messages(50);
  EXPECT_EQ(thread_count(), before);
  g_t::sandbox_t* pool = viewer_view_t::pool();
  g_t::lock_t l(pool->lock);
  EXPECT_TRUE(pool->processes.empty()) << "no plug-in host was started, none is busy";
}

// A hidden window of the test thread that the timer posts to.
struct tick_sink_t {
  tick_sink_t() { window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr); }
  ~tick_sink_t() { ::DestroyWindow(window); }
  int drain() {
    int n = 0;
    MSG msg;
    while (::PeekMessageW(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE))
      if (msg.wParam == g_t::viewer_timer_t::timer_id) ++n;
    return n;
  }
  HWND window;
};

TEST(viewer_timer, after_a_stall_the_missed_ticks_arrive_back_to_back) {
  tick_sink_t sink;
  g_t::viewer_timer_t timer(sink.window);
  timer.set_timer();
  int ticks = 0;
  EXPECT_TRUE(wait_until(2000, [&] { return (ticks += sink.drain()) >= 2; })) << "ticks while armed";
  ::SuspendThread(timer.thread.get());
  ::Sleep(200);
  sink.drain();
  ::ResumeThread(timer.thread.get());
  // Once the thread runs again it posts what it missed at once; paced, ten ticks would take 160 ms.
  int burst = 0;
  EXPECT_TRUE(wait_until(2000, [&] { return (burst += sink.drain()) > 0; }));
  ::Sleep(10);
  burst += sink.drain();
  EXPECT_GE(burst, 10);
  EXPECT_LE(burst, 16);
  timer.kill_timer();
  ::Sleep(20);
  sink.drain();
  ::Sleep(100);
  EXPECT_EQ(sink.drain(), 0) << "ticks after kill_timer";
}

TEST(viewer_wait_window, the_overlay_covers_the_view_clear_then_dims_after_half_a_second) {
  viewer_run_t run;
  run.place_view(400, 300);
  viewer_view_t::wait_window_t* wait = run.view()->wait_window;
  auto alpha = [&] {
    BYTE a = 255;
    DWORD flags = 0;
    ::GetLayeredWindowAttributes(wait->handle.get(), nullptr, &a, &flags);
    return static_cast<int>(a);
  };
  wait->wait();
  RECT view, overlay;
  ::GetClientRect(run.view()->hwnd(), &view);
  ::MapWindowPoints(run.view()->hwnd(), nullptr, reinterpret_cast<POINT*>(&view), 2);
  ::GetWindowRect(wait->handle.get(), &overlay);
  EXPECT_TRUE(::EqualRect(&view, &overlay));
  EXPECT_EQ(alpha(), 0);
  pump_messages(300);
  EXPECT_EQ(alpha(), 0) << "still clear before 500 ms";
  pump_messages(400);
  EXPECT_EQ(alpha(), 50);
  wait->unwait();
  ::GetWindowRect(wait->handle.get(), &overlay);
  EXPECT_EQ(overlay.left, -10000);
  EXPECT_FALSE(wait->shown);
}

}  // namespace
