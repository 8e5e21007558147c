// Scroll bar: thumb length and geometry, positions and their notifications, arrow repeat, track press,
// the glow around a hovered arrow and pan gestures.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/controls/scrollbar.h"

namespace {

using g_t::scrollbar_t;
namespace t = g_t::test;

// The bar is vertical, 16 pixels wide and 400 high, with arrows at y 0..15 and 384..399; the
// coordinates in the tests follow from that. The helpers send their messages, so each returns only
// when the bar has handled one.
class scrollbar_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  scrollbar_test() {
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 16, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    mw.received.clear();
  }
  ~scrollbar_test() override { g_t::shadow_window_t::destroy_all(&mw); }

  void press(int x, int y) { ::SendMessageW(bar.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, t::at(x, y)); }
  // The key state is 0 even during a drag, so a drag here goes on because of the part recorded at
  // the press, not because of MK_LBUTTON.
  void move(int x, int y) { ::SendMessageW(bar.hwnd(), WM_MOUSEMOVE, 0, t::at(x, y)); }
  void release(int x, int y) { ::SendMessageW(bar.hwnd(), WM_LBUTTONUP, 0, t::at(x, y)); }
  RECT thumb_rect() const {
    RECT r;
    bar.get_rect(scrollbar_t::thumb_part, &r);
    return r;
  }

  t::plain_main_window_t mw{0, {100, 100, 500, 600}};
  scrollbar_t bar{&mw, mw.frame.get(), false};
};

// The track is the length less two arrows of 16, plus one pixel: 400 - 32 + 1 = 369. The expected
// thumbs lose about 102 pixels for each doubling of the size: 369 - 267 = 102 for 2 positions, 569
// - 57 = 512 for 32, which is five doublings. They bottom out at 16 pixels.
TEST_F(scrollbar_test, the_thumb_shrinks_with_the_logarithm_of_the_positions) {
  struct {
    int length, size, track, thumb;
  } cases[] = {
      {400, 2, 369, 267},     {400, 1000000, 369, 16}, {400, 1, 369, 369}, {400, 0, 369, 369},
      {400, -3, 369, 369},    {600, 32, 569, 57},      {600, 1024, 569, 16},
  };
  for (auto c : cases) {
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, 16, c.length, SWP_NOZORDER | SWP_NOACTIVATE);
    // Each case starts from position 30 of 50, so a size of one or less has to pull the position
    // back to 0 and not merely find it there.
    bar.set_size(50);
    bar.set_pos(30);
    bar.set_size(c.size);
    EXPECT_EQ(bar.get_moving_width(), c.track) << c.length << " / " << c.size;
    EXPECT_EQ(bar.thumb, c.thumb) << c.length << " / " << c.size;
    if (c.size <= 1) {
      // Sizes 0 and -3 are stored as 1. Thumb and track are then equally long, so the conversions
      // have a free travel of 0 to cope with.
      EXPECT_EQ(bar.size, 1);
      EXPECT_EQ(bar.pos, 0);
      EXPECT_EQ(bar.to_disp(40), 0) << "one position";
      EXPECT_EQ(bar.from_disp(40), 0) << "no room beside the thumb";
    }
  }
}

// The message count is cumulative. 500 is cut to 99 and -1 to 0, each a change that is told; a
// second 99 adds no message unless it is forced. The first step expects one message, so set_size
// must have sent none.
TEST_F(scrollbar_test, set_pos_clamps_and_tells_the_parent_once_per_change) {
  bar.set_size(100);
  struct {
    int position;
    bool force;
    int pos;
    size_t told;
  } steps[] = {{500, false, 99, 1}, {-1, false, 0, 2}, {99, false, 99, 3}, {99, false, 99, 3}, {99, true, 99, 4}};
  for (auto s : steps) {
    bar.set_pos(s.position, s.force);
    EXPECT_EQ(bar.pos, s.pos) << s.position;
    EXPECT_EQ(mw.count(WM_VSCROLL), s.told) << s.position << (s.force ? " forced" : "");
  }
  for (const auto& r : mw.received) {
    EXPECT_EQ(r.wparam, static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(r.lparam, reinterpret_cast<LPARAM>(&bar)) << "the object, not a window";
  }
  scrollbar_t across(&mw, mw.frame.get(), true);
  across.set_pos(5);
  EXPECT_EQ(mw.count(WM_HSCROLL), 1u);
}

// With two positions the thumb has 369 - 267 = 102 pixels of travel. At position 0 it covers y
// 16..282; at position 1 it covers 118..384 and wins over the arrow that starts at 384.
TEST_F(scrollbar_test, hit_test_finds_the_part_under_a_point) {
  bar.set_size(2);  // track 369, thumb 267
  struct {
    int pos, x, y;
    scrollbar_t::hit_t part;
  } cases[] = {
      {0, 8, 0, scrollbar_t::first_arrow},   {0, 8, 15, scrollbar_t::first_arrow},
      {0, 8, 16, scrollbar_t::thumb_part},   {0, 8, 282, scrollbar_t::thumb_part},
      {0, 8, 283, scrollbar_t::track_after}, {0, 8, 383, scrollbar_t::track_after},
      {0, 8, 384, scrollbar_t::second_arrow}, {0, 8, 399, scrollbar_t::second_arrow},
      {0, 8, 400, scrollbar_t::none},        {0, 16, 200, scrollbar_t::none},
      {0, 8, -1, scrollbar_t::none},
      // At the end the thumb overlaps the second arrow by one pixel.
      {1, 8, 117, scrollbar_t::track_before}, {1, 8, 118, scrollbar_t::thumb_part},
      {1, 8, 384, scrollbar_t::thumb_part},   {1, 8, 385, scrollbar_t::second_arrow},
  };
  for (auto c : cases) {
    bar.set_pos(c.pos);
    EXPECT_EQ(bar.hit_test(c.x, c.y), c.part) << "pos " << c.pos << " at " << c.x << ", " << c.y;
  }
}

// The steps come from the time since the press, not from the number of ticks: at 1550 ms one tick
// makes up (1550 - 1000) / 100 = 5 steps, which with the step of the press itself leads from 50 to
// 56. The tick before it, at 775 ms, moves nothing. Going up from 3, the same six steps stop at 0.
TEST_F(scrollbar_test, an_arrow_held_moves_once_then_every_100_ms_after_the_first_1100) {
  t::test_clock_t clock;
  bar.set_size(100);
  struct {
    int y, start;
    DWORD held;
    int pos;
  } cases[] = {
      {392, 50, 0, 51},    {392, 50, 999, 51}, {392, 50, 1099, 51}, {392, 50, 1100, 52},
      {392, 50, 1550, 56}, {8, 50, 1550, 44},  {8, 3, 1550, 0},
  };
  for (auto c : cases) {
    bar.set_pos(c.start);
    const DWORD pressed_at = clock.now;
    press(8, c.y);
    // The repeat timer's ticks arrive with the clock at these times.
    for (DWORD tick : {c.held / 2, c.held}) {
      clock.now = pressed_at + tick;
      ::SendMessageW(bar.hwnd(), WM_TIMER, scrollbar_t::repeat_timer, 0);
    }
    EXPECT_EQ(bar.pos, c.pos) << "arrow at " << c.y << " held " << c.held << " ms from " << c.start;
    release(8, c.y);
    EXPECT_EQ(bar.pressed, scrollbar_t::none);
  }
}

TEST_F(scrollbar_test, a_track_press_centres_the_thumb_under_the_pointer_and_drags_it) {
  // The thickness is dpi / 6, as 96 gives 16, so six times the system's arrow height gives exactly
  // that height.
  bar.change_dpi(::GetSystemMetrics(SM_CYVSCROLL) * 6);  // the bar as thick as the system's arrows
  // A thousand positions over fewer than 400 pixels of travel are more than two to a pixel, so
  // rounding stays within the tolerance.
  bar.set_size(1000);
  press(8, 300);
  EXPECT_EQ(bar.pressed, scrollbar_t::thumb_part) << "the re-sent press grabbed the thumb";
  RECT thumb = thumb_rect();
  EXPECT_NEAR((thumb.top + thumb.bottom) / 2, 300, 2);
  const int pos = bar.pos;
  move(8, 330);
  EXPECT_GT(bar.pos, pos);
  thumb = thumb_rect();
  EXPECT_NEAR((thumb.top + thumb.bottom) / 2, 330, 2) << "the thumb follows the pointer";
  release(8, 330);
  EXPECT_EQ(bar.pressed, scrollbar_t::none);
}

// Counts the presses that reach a window.
LRESULT CALLBACK count_presses(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  // Counts before passing the message on, so a press sent again from inside the first one is
  // counted as well.
  if (message == WM_LBUTTONDOWN) ++*reinterpret_cast<int*>(data);
  return ::DefSubclassProc(window, message, wparam, lparam);
}

TEST_F(scrollbar_test, a_track_press_that_misses_the_thumb_jumps_only_once) {
  bar.change_dpi(480);  // thickness 80 against the system's arrows of about 16 pixels
  bar.set_size(100);
  int presses = 0;
  ::SetWindowSubclass(bar.hwnd(), count_presses, 99, reinterpret_cast<DWORD_PTR>(&presses));
  const int y = 200, a = ::GetSystemMetrics(SM_CYVSCROLL);
  press(8, y);
  ::RemoveWindowSubclass(bar.hwnd(), count_presses, 99);
  EXPECT_EQ(presses, 2) << "the press and one press sent again";
  EXPECT_EQ(bar.pos, bar.from_disp(y - bar.thumb / 2 - a));
  RECT thumb = thumb_rect();
  EXPECT_FALSE(y >= thumb.top && y < thumb.bottom) << "the thumb lands away from the pointer";
  // The second press finds the track again, now before the thumb. It must not send a third, or the
  // presses would go on without end.
  EXPECT_EQ(bar.pressed, scrollbar_t::track_before);
  EXPECT_EQ(mw.count(WM_VSCROLL), 1u);
  release(8, y);
}

TEST_F(scrollbar_test, a_hovered_arrow_gets_a_glow_that_goes_when_the_pointer_moves_on) {
  RECT screen;
  ::GetWindowRect(bar.hwnd(), &screen);
  struct {
    int y;
    bool glow;
    LONG glow_top;
  } steps[] = {
      {392, true, screen.bottom - 16 - 10},
      {200, false, 0},
      {4, true, screen.top - 10},
  };
  for (auto s : steps) {
    move(8, s.y);
    ASSERT_EQ(bar.shadow != nullptr, s.glow) << s.y;
    if (!s.glow) continue;
    EXPECT_TRUE(::IsWindowVisible(bar.shadow->hwnd()));
    EXPECT_EQ(bar.shadow->position.y, s.glow_top);
    EXPECT_EQ(bar.shadow->position.x, screen.left - 10);
    EXPECT_EQ(bar.shadow->size.cx, 16 + 20);
    EXPECT_EQ(bar.shadow->size.cy, 16 + 20);
  }
  // Kept because the leave clears bar.shadow; the glow object outlives that and is hidden, not
  // destroyed.
  g_t::shadow_window_t* glow = bar.shadow;
  ::SendMessageW(bar.hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(bar.shadow, nullptr);
  EXPECT_FALSE(::IsWindowVisible(glow->hwnd()));
}

GESTUREINFO gesture(DWORD id, DWORD flags, short x, short y, ULONGLONG arguments = 0) {
  GESTUREINFO g = {};
  g.cbSize = sizeof(g);
  g.dwID = id;
  g.dwFlags = flags;
  g.ptsLocation = {x, y};
  g.ullArguments = arguments;
  return g;
}

// In a pan's ullArguments the upper 32 bits hold the vector, x in the low word and y in the high
// one. The WORD casts keep the sign bits, -10 becoming 0xFFF6, and the shift drops the sign
// extension of a negative LONG.
ULONGLONG inertia(short dx, short dy) {
  return static_cast<ULONGLONG>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy))) << 32;
}

// Each step is reckoned from where the pan began, not from the step before: at (170, 140) the
// offset from (200, 200) is (-30, -60), and over the divisor 10 the bars go from 10 to 13 and from
// 20 to 26. Inertia first adds its vector to the offset, giving (-40, -80).
TEST_F(scrollbar_test, a_pan_gesture_scrolls_both_bars_by_the_pan_over_the_divisor) {
  scrollbar_t across(&mw, mw.frame.get(), true);
  ::SetWindowPos(across.hwnd(), nullptr, 0, 0, 300, 16, SWP_NOZORDER | SWP_NOACTIVATE);
  across.set_size(100);
  bar.set_size(100);
  across.set_pos(10);
  bar.set_pos(20);
  POINT start = {}, start_pos = {};
  struct {
    const char* what;
    GESTUREINFO info;
    LONG dx, dy;
    int across_pos, down_pos;
  } steps[] = {
      {"begin", gesture(GID_PAN, GF_BEGIN, 200, 200), 0, 0, 10, 20},
      {"pan", gesture(GID_PAN, 0, 170, 140), -30, -60, 13, 26},
      {"inertia", gesture(GID_PAN, GF_INERTIA, 170, 140, inertia(-10, -20)), -40, -80, 14, 28},
      {"a zoom is not a pan", gesture(GID_ZOOM, 0, 0, 0, 500), 0, 0, 14, 28},
  };
  for (auto s : steps) {
    POINT v = scrollbar_t::pan_gesture(s.info, start, start_pos, &across, &bar, 10);
    EXPECT_EQ(v.x, s.dx) << s.what;
    EXPECT_EQ(v.y, s.dy) << s.what;
    EXPECT_EQ(across.pos, s.across_pos) << s.what;
    EXPECT_EQ(bar.pos, s.down_pos) << s.what;
  }
  across.show(false);
  // The offset is now (-100, -100), still from the same start: the shown bar goes to 20 + 10 = 30,
  // while the hidden one keeps 14 instead of going to 20.
  scrollbar_t::pan_gesture(gesture(GID_PAN, 0, 100, 100), start, start_pos, &across, &bar, 10);
  EXPECT_EQ(across.pos, 14) << "a hidden bar stays";
  EXPECT_EQ(bar.pos, 30);
}

}  // namespace
