// Trackbar: positions and their messages, presses and drags (also reversed), the wheel, tooltip texts,
// clicks through the margins, a slider without a track and touch gestures.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/controls/trackbar.h"

namespace {

using g_t::trackbar_t;
namespace t = g_t::test;

// A slider is built on a plain main window that records the messages it gets, and mouse, wheel and
// gesture input is fed to it directly, without a real pointer or touch device. Each test then
// compares the slider's position with what the main window was told. The three message numbers are
// handed to the slider by the fixture, and the record isn't cleared between steps unless a test
// does so. Most expected positions follow from the slider's width, its margins and the thumb's
// size.
constexpr UINT pos_msg = WM_APP + 1, tip_msg = WM_APP + 2, rclick_msg = WM_APP + 3;
// A margin of 4 on both sides and a thumb 12 wide leave 224 - 8 - 12 = 204, so the thumb's left
// edge runs from 4 to 208.
constexpr int width = 224, height = 24;  // track 204 pixels at 96 DPI

class trackbar_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  trackbar_test() {
    ::SetWindowPos(bar.hwnd(), nullptr, 10, 10, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    bar.pos_msg = pos_msg;
    bar.tip_msg = tip_msg;
    bar.rclick_msg = rclick_msg;
  }
  ~trackbar_test() override { g_t::shadow_window_t::destroy_all(&mw); }

  // x is in client coordinates; y stays at 12, halfway down the 24 pixels, clear of the margins.
  void send(UINT message, int x, WPARAM wparam = 0) { ::SendMessageW(bar.hwnd(), message, wparam, t::at(x, 12)); }
  // The wParams of the position messages received so far, as text ("110").
  std::string position_messages() const {
    // Built from the whole record, so the text grows over a test until the record is cleared.
    std::string out;
    for (const auto& r : mw.received)
      if (r.message == pos_msg) out += r.wparam ? '1' : '0';
    return out;
  }

  // Declared before bar, which is constructed with it and, by the reverse order of destruction,
  // goes first.
  t::plain_main_window_t mw{0, {100, 100, 500, 300}};
  trackbar_t bar{&mw, mw.frame.get()};
};

TEST_F(trackbar_test, with_no_more_than_one_position_the_thumb_stays_at_its_start) {
  // With no distance to travel, the thumb rests at the left end (4), or when reversed at the right
  // end (224 - 4 - 12 = 208).
  struct {
    int size;
    bool reversed;
    int left;
  } cases[] = {{1, false, 4}, {1, true, width - 4 - 12}, {0, false, 4}, {0, true, width - 4 - 12}};
  for (auto c : cases) {
    bar.reversed = c.reversed;
    bar.set_size(c.size);
    bar.set_pos(5);
    EXPECT_EQ(bar.to_disp(5), 0) << c.size;
    EXPECT_EQ(bar.thumb_left(), c.left) << c.size << (c.reversed ? " reversed" : "");
    // Only an upper bound, which leaves open what an empty slider stores as its position.
    EXPECT_LE(bar.pos, 0) << c.size;
  }
  bar.set_size(1000);
  bar.set_pos(2000);
  EXPECT_EQ(bar.pos, 999);
  bar.set_pos(-5);
  EXPECT_EQ(bar.pos, 0);
}

TEST_F(trackbar_test, a_press_tells_the_position_with_1_and_the_release_with_0) {
  // The pointer marks the thumb's centre, 4 + 6 = 10 pixels in from the left at position 0. x =
  // 112 gives 102 * 999 / 204 = 499.5, cut to 499, and x = 122 gives 548. The told text adds up
  // over the rows.
  struct {
    UINT message;
    int x, pos;
    const char* told;
  } steps[] = {
      {WM_LBUTTONDOWN, 112, 499, "1"},   // the thumb's centre jumps to the pointer
      {WM_MOUSEMOVE, 122, 548, "11"},    // a drag tells every change
      {WM_MOUSEMOVE, 122, 548, "11"},    // no change, no message
      {WM_LBUTTONUP, 122, 548, "110"},   // the drag's end
      {WM_LBUTTONDOWN, 122, 548, "1101"},  // told even when the position stays
      {WM_LBUTTONUP, 122, 548, "11010"},
      {WM_LBUTTONDOWN, 2, 548, "11010"},  // in the margin: nothing
  };
  for (auto s : steps) {
    send(s.message, s.x, s.message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
    EXPECT_EQ(bar.pos, s.pos) << s.message << " at " << s.x;
    EXPECT_EQ(position_messages(), s.told) << s.message << " at " << s.x;
  }
  EXPECT_FALSE(bar.dragging);
}

TEST_F(trackbar_test, reversed_positions_run_from_right_to_left_under_a_mirrored_thumb) {
  bar.reversed = true;
  for (int x : {20, 112, 200}) {
    send(WM_LBUTTONDOWN, x, MK_LBUTTON);
    EXPECT_EQ(bar.hit_test(x, 12), trackbar_t::thumb) << x;
    // Positions are whole numbers, so the thumb may land a pixel away from the pointer.
    EXPECT_NEAR(bar.thumb_left() + 6, x, 1) << "the thumb's centre stays under the pointer at " << x;
    const int pos = bar.pos;
    // For x = 20 the drag ends at -10, left of the window, and must still raise the position.
    send(WM_MOUSEMOVE, x - 30, MK_LBUTTON);
    EXPECT_GT(bar.pos, pos) << "dragging left raises the position";
    send(WM_LBUTTONUP, x - 30);
  }
  for (int pos : {0, 250, 999}) {
    bar.reversed = false;
    bar.set_pos(pos);
    const int plain = bar.thumb_left();
    bar.reversed = true;
    // Plain and mirrored left edges add up to 224 - 12: position 0 lies at 4 plain and at 208
    // reversed.
    EXPECT_EQ(bar.thumb_left(), width - plain - 12) << "mirror image at " << pos;
  }
}

TEST_F(trackbar_test, the_owner_cannot_move_the_thumb_during_a_drag_and_a_repeat_sends_nothing) {
  bar.set_pos(300);
  // Drops whatever the first set_pos sent, so only the repeat is judged.
  mw.received.clear();
  bar.set_pos(300);
  EXPECT_EQ(position_messages(), "");
  // The second argument asks for a message even when the position stays; it arrives with 0, like
  // the end of a drag.
  bar.set_pos(300, true);
  EXPECT_EQ(position_messages(), "0");
  send(WM_LBUTTONDOWN, 112, MK_LBUTTON);
  // The press put the thumb at 499, and until the release even a call that asks for a message
  // leaves it there.
  bar.set_pos(10, true);
  EXPECT_EQ(bar.pos, 499);
  send(WM_LBUTTONUP, 112);
  bar.set_pos(10);
  EXPECT_EQ(bar.pos, 10);
}

TEST_F(trackbar_test, the_wheel_moves_one_position_per_notch_and_keeps_part_notches) {
  struct {
    const char* what;
    std::vector<int> deltas;
    bool inverted;
    int moved;
  } cases[] = {
      {"two notches at once", {240}, false, -2},
      {"two half notches", {60, 60}, false, -1},
      {"one half notch", {60}, false, 0},
      {"towards the user", {-120}, false, 1},
      {"half notches in turns", {60, -60, 60}, false, 0},
      {"inverted", {120}, true, 1},
  };
  for (auto& c : cases) {
    bar.set_pos(500);
    // Without this the 60 left over from the half notch case would count towards the next one.
    bar.wheel_rest = bar.wheel_dir = 0;
    bar.wheel_inverted = c.inverted;
    // The delta travels in the high word of wParam. A full notch is 120, and a positive delta
    // lowers the position unless the wheel is inverted, so 240 moves it by -2.
    for (int d : c.deltas) ::SendMessageW(bar.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, d), t::at(300, 300));
    EXPECT_EQ(bar.pos, 500 + c.moved) << c.what;
  }
}

TEST_F(trackbar_test, a_tooltip_text_is_asked_for_only_when_the_position_under_the_mouse_changes) {
  // 204 pixels over 9 steps. x = 78 is 68 pixels from the first centre and gives 3, and x = 40
  // gives 30 / 22.7, cut to 1.
  bar.set_size(10);  // one position per 22.7 pixels
  std::vector<int> asked;
  mw.answer = [&asked](UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
    if (message != tip_msg) return 0;
    asked.push_back(static_cast<int>(wparam));
    // lParam points to the buffer for the text. Leaving it untouched, as for position 3, is how
    // the owner says there is none.
    if (wparam != 3) wcscpy(reinterpret_cast<wchar_t*>(lparam), (L"位置 " + std::to_wstring(wparam)).c_str());
    return 0;
  };
  HWND tip = bar.tooltips->impl->hwnd();
  struct {
    int x;
    std::vector<int> asked;
    bool shown;
  } steps[] = {
      {78, {3}, false},        // position 3 has no text: nothing shows
      {80, {3}, false},        // the same position
      {10, {3, 0}, true},      // a text shows
      {12, {3, 0}, true},
      {40, {3, 0, 1}, true},
  };
  for (auto& s : steps) {
    send(WM_MOUSEMOVE, s.x);
    EXPECT_EQ(asked, s.asked) << s.x;
    EXPECT_EQ(::IsWindowVisible(tip) != FALSE, s.shown) << s.x;
  }
  RECT slider, rc;
  ::GetWindowRect(bar.hwnd(), &slider);
  ::GetWindowRect(tip, &rc);
  EXPECT_EQ(rc.left, slider.left + 40) << "at the mouse";
  EXPECT_EQ(rc.top, slider.top) << "at the slider's top";
  ::SendMessageW(bar.hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(tip));
  send(WM_MOUSEMOVE, 40);
  // The mouse returns to the same x, so without the WM_MOUSELEAVE in between nothing would be
  // asked and the count would stay at 3.
  EXPECT_EQ(asked.size(), 4u) << "leaving forgets the last position";
}

TEST_F(trackbar_test, clicks_in_the_margin_go_through_to_the_window_below) {
  RECT screen;
  ::GetWindowRect(bar.hwnd(), &screen);
  struct {
    int x, y;
    LRESULT hit;
  } cases[] = {{2, 12, HTTRANSPARENT}, {112, 2, HTTRANSPARENT}, {221, 12, HTTRANSPARENT},
               {112, 21, HTTRANSPARENT}, {112, 12, HTCLIENT},     {5, 5, HTCLIENT}};
  for (auto c : cases) {
    // WM_NCHITTEST carries screen coordinates, hence the window's corner is added. HTTRANSPARENT
    // makes the system try the windows below; 221 and 21 lie in the last 4 pixels of width and
    // height.
    LRESULT hit = ::SendMessageW(bar.hwnd(), WM_NCHITTEST, 0, t::at(screen.left + c.x, screen.top + c.y));
    EXPECT_EQ(hit, c.hit) << c.x << ", " << c.y;
  }
}

TEST_F(trackbar_test, a_slider_without_a_track_stays_at_position_0_and_fills_no_wedge) {
  bar.wedge = 1;
  // A width of 20 leaves 20 - 8 - 12 = 0 pixels to move in, so the position must not come from a
  // division by the track. At 120 the press at 115 lies past the last thumb centre and is held at
  // 999.
  struct {
    int width, pos;
    bool filled;
  } cases[] = {{20, 0, false}, {120, 999, true}};
  for (auto c : cases) {
    ::SetWindowPos(bar.hwnd(), nullptr, 0, 0, c.width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    send(WM_LBUTTONDOWN, c.width - 5, MK_LBUTTON);
    send(WM_LBUTTONUP, c.width - 5);
    EXPECT_EQ(bar.pos, c.pos) << c.width;
    ::InvalidateRect(bar.hwnd(), nullptr, FALSE);
    ::UpdateWindow(bar.hwnd());
    t::capture_t shot = t::capture_window(bar.hwnd());
    // Counts pixels clearly bluer than red, which stand for the wedge's fill; only whether there
    // are some matters.
    int blue = 0;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) blue += t::blue(shot.at(x, y)) > t::red(shot.at(x, y)) + 40;
    EXPECT_EQ(blue > 0, c.filled) << c.width;
  }
}

TEST_F(trackbar_test, a_right_click_sends_the_owners_message) {
  send(WM_RBUTTONUP, 50);
  ASSERT_EQ(mw.count(rclick_msg), 1u);
  // Both parameters are 0, so the owner isn't told where the click was.
  EXPECT_EQ(mw.received.back().wparam, 0u);
  EXPECT_EQ(mw.received.back().lparam, 0);
}

// Fills in what the system would deliver for a touch, so the handlers can be called directly. For
// a zoom the arguments hold the distance between the fingers.
GESTUREINFO gesture(DWORD id, DWORD flags, short x, short y, ULONGLONG arguments = 0) {
  GESTUREINFO g = {};
  g.cbSize = sizeof(g);
  g.dwID = id;
  g.dwFlags = flags;
  g.ptsLocation = {x, y};
  g.ullArguments = arguments;
  return g;
}

TEST_F(trackbar_test, the_channel_divider_s_slider_keeps_101_positions_whatever_size_is_asked) {
  g_t::percent_trackbar_t percent(&mw, mw.frame.get());
  for (int asked : {1000, 1, 0, 101}) {
    percent.set_size(asked);
    EXPECT_EQ(percent.size, 101) << asked;
    // 500 is held at the last of the positions 0 to 100, which shows that the size really stayed
    // at 101.
    percent.set_pos(500, true, false);
    EXPECT_EQ(percent.pos, 100) << asked;
  }
}

TEST_F(trackbar_test, touch_pans_and_zooms_move_one_position_per_120_pixels) {
  bar.set_pos(500);
  POINT start = {};
  int start_pos = 0, start_distance = 0;
  // GF_BEGIN stores the starting point and position in the caller's variables; later calls measure
  // from there, not from the previous call.
  trackbar_t::pan_gesture(gesture(GID_PAN, GF_BEGIN, 300, 300), start, start_pos, &bar, false);
  POINT v = trackbar_t::pan_gesture(gesture(GID_PAN, 0, 60, 310), start, start_pos, &bar, false);
  EXPECT_EQ(v.x, -240);
  EXPECT_EQ(v.y, 10);
  // -240 pixels are two steps of 120, and panning left raises the position: 500 + 2.
  EXPECT_EQ(bar.pos, 502);
  trackbar_t::pan_gesture(gesture(GID_PAN, 0, 60, 310), start, start_pos, &bar, true);
  // 500 - 2, counted from the stored start and not from the 502 reached before.
  EXPECT_EQ(bar.pos, 498) << "turned the other way";
  v = trackbar_t::pan_gesture(gesture(GID_ZOOM, 0, 60, 310, 200), start, start_pos, &bar, false);
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(bar.pos, 498) << "only pans";

  // Starts anew from position 498 and distance 200, so 440 gives 240 pixels, two steps up to 500.
  trackbar_t::zoom_gesture(gesture(GID_ZOOM, GF_BEGIN, 0, 0, 200), start_distance, start_pos, &bar);
  EXPECT_EQ(trackbar_t::zoom_gesture(gesture(GID_ZOOM, 0, 0, 0, 440), start_distance, start_pos, &bar), 240);
  EXPECT_EQ(bar.pos, 500);
  EXPECT_EQ(trackbar_t::zoom_gesture(gesture(GID_PAN, 0, 0, 0, 900), start_distance, start_pos, &bar), 0);
}

}  // namespace
