// Glow windows: the image read from each glow's own bitmap, the pool's sharing and the end of a main
// window's glows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/glow/shadow_window.h"

namespace {

using g_t::shadow_window_t;
namespace t = g_t::test;

struct bgra_t {
  int b, g, r, a;
  bool operator==(const bgra_t& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// GoogleTest prints a mismatch through this; without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const bgra_t& p) {
  return os << "(b " << p.b << ", g " << p.g << ", r " << p.r << ", a " << p.a << ")";
}

// Pixel (x, y) of the glow image, counted from its top-left corner.
bgra_t pixel(const shadow_window_t* s, int x, int y) {
  // The bitmap is stored bottom row first. In a 120 x 40 image pixel (60, 9) is at index (40 - 1 -
  // 9) * 120 + 60 = 3660.
  uint32_t p = s->bits[static_cast<size_t>(s->size.cy - 1 - y) * s->size.cx + x];
  return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF),
          static_cast<int>(p >> 24)};
}

// A window as a failure names it: its class, whose it is and whether it shows.
std::string described(HWND hwnd) {
  // Stays empty for a null handle, which GetWindow returns when nothing lies below.
  char name[64] = "";
  ::GetClassNameA(hwnd, name, sizeof name);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  return std::string(name) + (pid == ::GetCurrentProcessId() ? " of this test" : " of another program") +
         (::IsWindowVisible(hwnd) ? ", shown" : ", hidden");
}

// faint is a tenth of full with the fraction dropped, 97 / 10 giving 9: at 96 DPI the band has ten
// levels and its outermost pixel has the lowest.
constexpr bgra_t full = {174, 97, 0, 128}, faint = {17, 9, 0, 12}, none = {0, 0, 0, 0};

class shadow_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  ~shadow_test() override { shadow_window_t::destroy_all(&mw); }

  // A child control of `owner`'s frame at (x, y, w, h) in its client area.
  static HWND child(const t::plain_main_window_t& owner, int x, int y, int w, int h) {
    return ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, x, y, w, h, owner.frame.get(), nullptr, nullptr,
                             nullptr);
  }

  t::plain_main_window_t mw{0};
};

// The band grows with the DPI, so at 144 the image is 100 + 2 * 15 = 130 wide. The sides fade in
// as many levels as the band has pixels: the pixel next to the rectangle is full and the outermost
// one holds full / band.
TEST_F(shadow_test, the_glow_image_is_the_rectangle_with_a_band_of_ten_pixels_at_96_dpi) {
  struct {
    int dpi, width, height, band;
    bgra_t outermost;
  } cases[] = {
      {96, 120, 40, 10, faint},
      {144, 130, 50, 15, {174 / 15, 97 / 15, 0, 128 / 15}},
      {192, 140, 60, 20, {174 / 20, 97 / 20, 0, 128 / 20}},
  };
  for (auto c : cases) {
    RECT rect = {200, 300, 300, 320};
    shadow_window_t* s = shadow_window_t::attach(&mw, nullptr, mw.frame.get(), c.dpi, &rect, 0);
    EXPECT_EQ(s->size.cx, c.width) << c.dpi;
    EXPECT_EQ(s->size.cy, c.height) << c.dpi;
    EXPECT_EQ(s->position.x, 200 - c.band) << c.dpi;
    EXPECT_EQ(s->position.y, 300 - c.band) << c.dpi;
    EXPECT_EQ(pixel(s, c.band + 50, c.band - 1), full) << c.dpi;
    EXPECT_EQ(pixel(s, c.band + 50, 0), c.outermost) << c.dpi;
    EXPECT_TRUE(::IsWindowVisible(s->hwnd()));
    // Gives the glow back to the pool, so the next DPI may get the same one and must then rebuild
    // its image in another size.
    s->release();
  }
}

// At the corners the intensity is 10 less the distance from the pixel that touches the rectangle's
// corner. Image pixel (6, 5) is (3, 4) away from (9, 9), distance 5, so it has half of full: 87,
// 48, 0, 64. For offsets (6, 8) the distance is 10 and nothing is left.
TEST_F(shadow_test, glow_pixels_fade_outwards_from_the_sides_and_round_the_corners) {
  RECT rect = {200, 300, 300, 320};  // 100 x 20: the image is 120 x 40, the rectangle at (10, 10)
  shadow_window_t* s = shadow_window_t::attach(&mw, nullptr, mw.frame.get(), 96, &rect, 0);
  struct {
    const char* what;
    int x, y;
    bgra_t expected;
  } cases[] = {
      {"next to the middle of the top side", 60, 9, full},
      {"next to the left side", 9, 20, full},
      {"next to the right side", 110, 20, full},
      {"next to the bottom side", 60, 30, full},
      {"outermost of the top side", 60, 0, faint},
      {"outermost of the right side", 119, 20, faint},
      {"corner pixel touching the rectangle", 9, 9, full},
      {"corner offsets (3, 4): intensity 5", 6, 5, {87, 48, 0, 64}},
      {"corner offsets (6, 8): intensity 0", 3, 1, none},
      {"bottom-right corner offsets (6, 8)", 116, 38, none},
      {"outer corner", 0, 0, none},
      {"inside the rectangle", 60, 20, none},
  };
  for (auto c : cases) EXPECT_EQ(pixel(s, c.x, c.y), c.expected) << c.what;
  s->release();
}

// The last argument of attach adds the inner band. It starts at full on the left and bottom edges
// but one level lower on the top and right ones, 174 * 9 / 10 = 156, and fades inwards: depth 9
// above the bottom edge has one level left, depth 10 none.
TEST_F(shadow_test, the_sizing_frame_glow_adds_a_band_inside_the_rectangle) {
  RECT start = {0, 0, 10, 10};
  shadow_window_t* s = shadow_window_t::attach(&mw, nullptr, mw.frame.get(), 96, &start, 0);
  RECT rect = {200, 300, 300, 340};  // 100 x 40; a rectangle pixel (x, y) is image pixel (10 + x, 10 + y)
  s->attach(mw.frame.get(), 96, &rect, 255, true);
  struct {
    const char* what;
    int x, y;
    bgra_t expected;
  } cases[] = {
      {"bottom edge row", 50, 39, full},
      {"top edge row", 50, 0, {156, 87, 0, 115}},
      {"left edge column", 0, 20, full},
      {"right edge column", 99, 20, {156, 87, 0, 115}},
      {"top-left corner: the left band wins", 0, 0, full},
      {"top-right corner: the top band stays", 99, 0, {156, 87, 0, 115}},
      {"bottom-right corner: the bottom band stays", 99, 39, full},
      {"depth 9 above the bottom edge", 50, 30, faint},
      {"depth 10 above the bottom edge", 50, 29, none},
      {"middle", 50, 20, none},
  };
  for (auto c : cases) EXPECT_EQ(pixel(s, 10 + c.x, 10 + c.y), c.expected) << c.what;
  EXPECT_EQ(pixel(s, 60, 9), full) << "the outer band stays";
  s->release();
}

// Of the control's 50 pixels of width only 30 lie inside the frame, so the glow is 30 + 20 wide
// and starts 10 pixels left of the frame, not of the control.
TEST_F(shadow_test, a_glow_around_a_child_is_clipped_by_its_parents_client_area) {
  HWND control = child(mw, -20, 10, 50, 30);  // 20 pixels stick out on the left
  shadow_window_t* s = shadow_window_t::attach(&mw, nullptr, control, 96, 255);
  RECT frame;
  ::GetWindowRect(mw.frame.get(), &frame);
  EXPECT_EQ(s->parent, mw.frame.get()) << "owned by the child's frame";
  EXPECT_EQ(s->size.cx, 30 + 20);
  EXPECT_EQ(s->size.cy, 30 + 20);
  EXPECT_EQ(s->position.x, frame.left - 10);
  EXPECT_EQ(s->position.y, frame.top + 10 - 10);
  s->release();
}

// attach leaves the count at 1. Only the release that brings it to 0 hides the glow and clears its
// window; one that leaves a holder changes neither.
TEST_F(shadow_test, a_glow_used_twice_hides_only_after_the_second_release) {
  RECT rect = {200, 300, 300, 320};
  shadow_window_t* s = shadow_window_t::attach(&mw, nullptr, mw.frame.get(), 96, &rect, 0);
  ::InterlockedIncrement(&s->use_count);  // a second holder
  s->release();
  EXPECT_TRUE(::IsWindowVisible(s->hwnd()));
  EXPECT_EQ(s->window, mw.frame.get());
  s->release();
  EXPECT_FALSE(::IsWindowVisible(s->hwnd()));
  EXPECT_EQ(s->window, nullptr);
  EXPECT_EQ(s->use_count, 0);
}

// Reuse around a control needs the same main window and the same owning frame; around a rectangle
// the owner is enough. Each case puts a freshly released glow into the pool and then asks for one
// again, so comparing the pointers tells whether that one was taken.
TEST_F(shadow_test, a_freed_glow_is_reused_for_the_same_main_window_and_owner) {
  t::plain_main_window_t other(1, {600, 100, 800, 300});
  HWND mine = child(mw, 10, 10, 40, 20), theirs = child(other, 10, 10, 40, 20);
  RECT rect = {0, 0, 0, 0};
  struct {
    const char* what;
    g_t::main_window_base_t* main_window;
    HWND window;
    bool around_rect;
    bool reused;
  } cases[] = {
      {"same main window and owner", &mw, mine, false, true},
      {"another main window", &other, mine, false, false},
      {"another main window, around a rectangle (owner only)", &other, mine, true, true},
      {"another owner", &mw, theirs, false, false},
  };
  for (auto c : cases) {
    shadow_window_t* first = shadow_window_t::attach(&mw, nullptr, mine, 96, 255);
    first->release();
    ::GetWindowRect(c.window, &rect);
    shadow_window_t* next = c.around_rect ? shadow_window_t::attach(c.main_window, nullptr, c.window, 96, &rect, 0)
                                          : shadow_window_t::attach(c.main_window, nullptr, c.window, 96, 255);
    EXPECT_EQ(next == first, c.reused) << c.what;
    // A reused glow starts with a single holder again.
    EXPECT_EQ(next->use_count, 1) << c.what;
    next->release();
  }
  shadow_window_t::destroy_all(&other);
}

TEST_F(shadow_test, the_glows_of_a_main_window_go_with_it) {
  t::plain_main_window_t other(2, {600, 100, 800, 300});
  RECT rect = {10, 10, 20, 20};
  shadow_window_t* mine = shadow_window_t::attach(&mw, nullptr, mw.frame.get(), 96, &rect, 0);
  shadow_window_t* theirs = shadow_window_t::attach(&other, nullptr, other.frame.get(), 96, 255);
  // Read now, because the object is gone after destroy_all; the pointer itself is only compared
  // from then on.
  HWND their_window = theirs->hwnd();
  auto& pool = shadow_window_t::sw_list();
  shadow_window_t::destroy_all(&other);
  EXPECT_EQ(std::find(pool.begin(), pool.end(), theirs), pool.end());
  EXPECT_NE(std::find(pool.begin(), pool.end(), mine), pool.end());
  EXPECT_FALSE(::IsWindow(their_window));
  mine->release();
}

TEST_F(shadow_test, a_glow_driven_from_another_thread_goes_right_above_its_window_without_the_window_list) {
  // Made and drawn on a thread of its own, as the sizing frame's glow is.
  RECT rect = {150, 150, 350, 300};
  HWND glow = nullptr, below = nullptr;
  HWND frame = mw.frame.get();
  // A window belongs to the thread that made it, so the glow is made, looked at and destroyed
  // inside the lambda. join blocks this thread without handling messages, so a message sent to the
  // frame from the other thread would wait for an answer that cannot come.
  std::thread([&] {
    shadow_window_t own(&mw, nullptr);
    own.attach_above(frame, 96, &rect, true);
    glow = own.hwnd();
    // The next window below in the z-order, asked for while the glow still exists; after the join
    // only the saved handles are compared.
    below = ::GetWindow(glow, GW_HWNDNEXT);
    RECT placed;
    ::GetWindowRect(glow, &placed);
    EXPECT_EQ(placed.left, 140);
    EXPECT_EQ(placed.bottom, 310);
    EXPECT_TRUE(::IsWindowVisible(glow));
    EXPECT_EQ(own.window, frame);
  }).join();
  EXPECT_NE(glow, nullptr);
  EXPECT_EQ(below, frame) << "next below the glow: " << described(below) << "; the frame: " << described(frame);
}

}  // namespace
