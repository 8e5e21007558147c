// Tooltips: sharing per main window, showing at once or after a delay with a fade, and placement beside
// the anchor inside the work area.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/prog.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/glow/tooltips.h"

namespace {

using g_t::tooltips_impl_t;
using g_t::tooltips_t;
namespace t = g_t::test;

// The tests call popup and hide on a tooltips_t, then read the outcome from the real windows
// (rectangle, visibility, layered alpha) and from the impl object that several tooltips_t can
// share. No test waits for a timer: WM_TIMER is sent by hand, and the fade test also sets the
// clock. The list of impl objects and the progress sink are global, so tests count relative to a
// starting value or put the pointer back. layered_alpha leaves 0 when the window has no layered
// attributes to read.
BYTE layered_alpha(HWND window) {
  BYTE alpha = 0;
  DWORD flags = 0;
  ::GetLayeredWindowAttributes(window, nullptr, &alpha, &flags);
  return alpha;
}

class tooltips_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  // The destructor body runs before the members are destroyed, so mw still exists while its glow
  // windows are taken down.
  ~tooltips_test() override { g_t::shadow_window_t::destroy_all(&mw); }
  t::plain_main_window_t mw{0};
};

TEST_F(tooltips_test, quick_repeat_tooltips_share_one_window_per_main_window_and_the_others_a_second) {
  t::plain_main_window_t other(1, {600, 100, 800, 300});
  // The list is shared by the whole process, so the test compares against the count at its start
  // rather than against fixed numbers.
  const size_t before = tooltips_impl_t::list().size();
  // These two live on the heap so that they can be deleted one at a time, which brings the
  // reference count down from 2 step by step.
  auto* toolbar1 = new tooltips_t(&mw, mw.frame.get(), true);
  auto* toolbar2 = new tooltips_t(&mw, mw.frame.get(), true);
  tooltips_t slider(&mw, mw.frame.get()), status_bar(&mw, mw.frame.get());
  tooltips_t other_toolbar(&other, other.frame.get(), true);
  EXPECT_EQ(toolbar1->impl, toolbar2->impl);
  EXPECT_EQ(slider.impl, status_bar.impl);
  EXPECT_NE(slider.impl, toolbar1->impl);
  EXPECT_NE(other_toolbar.impl, toolbar1->impl);
  // Five objects make three windows: one for the two toolbars, one for slider and status bar, and
  // one for the toolbar of the other main window.
  EXPECT_EQ(tooltips_impl_t::list().size(), before + 3);
  EXPECT_EQ(toolbar1->impl->ref_count, 2);

  // The handle is copied first because the impl can't be asked for it once both owners are
  // deleted.
  HWND shared = toolbar1->impl->hwnd();
  delete toolbar1;
  EXPECT_TRUE(::IsWindow(shared)) << "one reference is left";
  delete toolbar2;
  EXPECT_FALSE(::IsWindow(shared));
  EXPECT_EQ(tooltips_impl_t::list().size(), before + 2);
}

TEST_F(tooltips_test, without_delay_the_tooltip_shows_at_full_opacity_with_its_glow_at_once) {
  tooltips_t tip(&mw, mw.frame.get());
  tip.popup(L"再生 play", 300, 320, 0, false);
  HWND window = tip.impl->hwnd();
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_EQ(layered_alpha(window), 255);
  RECT rc;
  ::GetWindowRect(window, &rc);
  EXPECT_EQ(rc.left, 300);
  EXPECT_EQ(rc.top, 320);
  // An ASSERT, because the next lines dereference the pointer.
  ASSERT_NE(tip.impl->shadow, nullptr);
  EXPECT_TRUE(::IsWindowVisible(tip.impl->shadow->hwnd()));
  // The glow reaches 10 pixels past the tooltip's left edge: 300 - 10 = 290.
  EXPECT_EQ(tip.impl->shadow->position.x, rc.left - 10);
  tip.hide();
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_EQ(tip.impl->shadow, nullptr) << "hiding releases the glow";
}

TEST_F(tooltips_test, a_tooltip_without_text_is_never_shown_and_hides_one_that_is_up_or_pending) {
  tooltips_t tip(&mw, mw.frame.get());
  HWND window = tip.impl->hwnd();
  struct {
    const char* what;
    const wchar_t* before;  // shown at once, or pending with a delay
    int before_delay;
    const wchar_t* text;
    int delay;
  } cases[] = {
      {"over a shown one, at once", L"shown", 0, L"", 0},
      {"over a shown one, after a delay", L"shown", 0, L"", 500},
      {"over a pending one", L"pending", 500, L"", 0},
      {"no text at all", L"shown", 0, nullptr, 0},
  };
  // All cases run on one tooltip, so each also starts from whatever the previous one left behind.
  for (auto& c : cases) {
    tip.popup(c.before, 300, 320, c.before_delay, false);
    tip.popup(c.text, 300, 320, c.delay, false);
    EXPECT_FALSE(::IsWindowVisible(window)) << c.what;
    EXPECT_EQ(tip.impl->shadow, nullptr) << c.what << ": no glow either";
    // KillTimer returns FALSE when the window has no such timer, so this shows that the second
    // popup already removed a pending delay.
    EXPECT_FALSE(::KillTimer(window, tooltips_impl_t::delay_timer)) << c.what << ": nothing left to show later";
  }
}

TEST_F(tooltips_test, a_tooltip_that_moves_while_up_takes_its_glow_along) {
  // A slider's tooltip follows the pointer along the slider without hiding in between.
  tooltips_t tip(&mw, mw.frame.get());
  tip.popup(L"+1.0dB", 300, 320, 0, false);
  ASSERT_NE(tip.impl->shadow, nullptr);
  // The new text is longer as well as further right, so the glow has to follow in both position
  // and width.
  tip.popup(L"+12.4dB", 360, 320, 0, false);
  RECT rc;
  ::GetWindowRect(tip.impl->hwnd(), &rc);
  ASSERT_EQ(rc.left, 360);
  ASSERT_NE(tip.impl->shadow, nullptr);
  EXPECT_EQ(tip.impl->shadow->position.x, rc.left - 10);
  // 10 pixels of glow on each side make it 20 wider than the tooltip.
  EXPECT_EQ(tip.impl->shadow->size.cx, rc.right - rc.left + 20);
  EXPECT_TRUE(::IsWindowVisible(tip.impl->shadow->hwnd()));
  tip.hide();
}

TEST_F(tooltips_test, after_a_delay_the_tooltip_fades_in_from_alpha_10_to_255_in_390_ms) {
  t::test_clock_t clock;
  tooltips_t tip(&mw, mw.frame.get());
  tip.popup(L"delayed", 300, 320, 500, false);
  HWND window = tip.impl->hwnd();
  EXPECT_FALSE(::IsWindowVisible(window)) << "waits for the delay";
  ::SendMessageW(window, WM_TIMER, tooltips_impl_t::delay_timer, 0);  // the delay has passed
  EXPECT_TRUE(::IsWindowVisible(window));
  EXPECT_TRUE(tip.impl->shown);
  // The curve isn't a straight line: that would give about 30 at 33 ms (10 + 245 * 33 / 390), but
  // 80 is expected, so the fade rises fastest early on. The last two rows pin its end to the
  // millisecond.
  struct {
    DWORD elapsed;
    int alpha;
  } fade[] = {{0, 10}, {33, 80}, {389, 254}, {390, 255}};
  // Read after the tooltip was shown. Each elapsed time counts from here, not from the previous
  // row.
  const DWORD start = clock.now;
  for (auto f : fade) {
    // The first row sends no fade tick: alpha 10 must already be set by the showing itself.
    if (f.elapsed > 0) {
      clock.now = start + f.elapsed;
      ::SendMessageW(window, WM_TIMER, tooltips_impl_t::fade_timer, 0);
    }
    EXPECT_EQ(tip.impl->alpha, f.alpha) << f.elapsed << " ms";
    EXPECT_EQ(layered_alpha(window), f.alpha) << f.elapsed << " ms";
  }
  EXPECT_FALSE(::KillTimer(window, tooltips_impl_t::fade_timer)) << "the fade ends at 255";
}

TEST_F(tooltips_test, a_tooltip_opens_on_the_other_side_of_its_anchor_where_the_work_area_ends) {
  tooltips_t tip(&mw, mw.frame.get());
  // The primary monitor has its top left corner at (0, 0), so this point selects it.
  POINT origin = {0, 0};
  MONITORINFO monitor = {sizeof(monitor)};
  ::GetMonitorInfoW(::MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT work = monitor.rcWork;
  const LONG mid_x = (work.left + work.right) / 2, mid_y = (work.top + work.bottom) / 2;
  const std::wstring wide(300, L'W');  // wider than either half of the screen
  struct {
    const char* what;
    const wchar_t* text;
    LONG x, y;
    bool flipped_left, flipped_up, at_zero;
  } cases[] = {
      {"room right and below", L"tip", mid_x, mid_y, false, false, false},
      {"at the right edge", L"tip", work.right - 5, mid_y, true, false, false},
      {"at the bottom edge", L"tip", mid_x, work.bottom - 5, false, true, false},
      {"too wide for either side", wide.c_str(), mid_x, mid_y, false, false, true},
  };
  for (auto c : cases) {
    tip.popup(c.text, c.x, c.y, 0, false);
    RECT rc;
    ::GetWindowRect(tip.impl->hwnd(), &rc);
    const LONG width = rc.right - rc.left, height = rc.bottom - rc.top;
    // A flipped tooltip ends at its anchor instead of starting there: with the anchor at 1915 and
    // a width of 40, it starts at 1875. A text that fits on neither side goes to x = 0, whatever
    // the anchor.
    const LONG x = c.at_zero ? 0 : c.flipped_left ? c.x - width : c.x;
    EXPECT_EQ(rc.left, x) << c.what;
    EXPECT_EQ(rc.top, c.flipped_up ? c.y - height : c.y) << c.what;
    // Hiding makes the next case a fresh opening rather than a move of a visible tooltip.
    tip.hide();
  }
}

TEST_F(tooltips_test, the_frame_keeps_its_active_caption_while_the_tooltip_activates) {
  tooltips_t tip(&mw, mw.frame.get());
  ::SendMessageW(tip.impl->hwnd(), WM_NCACTIVATE, TRUE, 0);
  // The tooltip passes the message on to its main window, once. The ASSERT also keeps back() below
  // from reading an empty list.
  ASSERT_EQ(mw.count(WM_NCACTIVATE), 1u);
  EXPECT_EQ(mw.received.back().wparam, static_cast<WPARAM>(TRUE));
}

struct recording_sink_t : g_t::prog_sink_t {
  std::vector<std::string> texts;
  void* add(const char* text) override {
    texts.push_back(text);
    return this;
  }
  void done(void*) override {}
};

TEST_F(tooltips_test, a_tooltip_is_built_in_listed_steps_and_a_glow_in_none) {
  recording_sink_t sink;
  g_t::g_prog_sink = &sink;
  tooltips_t tip(&mw, mw.frame.get());
  // Taken between the two constructions, so a step listed by the glow would show up as a
  // difference.
  const size_t tooltip_steps = sink.texts.size();
  RECT rect = {10, 10, 20, 20};
  g_t::shadow_window_t* glow = g_t::shadow_window_t::attach(&mw, nullptr, mw.frame.get(), 96, &rect, 0);
  // The global pointer is cleared before sink goes out of scope; left set, it would dangle for
  // later tests.
  g_t::g_prog_sink = nullptr;
  glow->release();
  EXPECT_EQ(sink.texts.size(), tooltip_steps) << "a glow is made at hover time, not at start-up";
  // Only the presence of these two steps is checked, so other steps may be added around them.
  EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "::SetLayeredWindowAttributes( handle, 0, 0xFF, LWA_ALPHA );"),
            sink.texts.end());
  EXPECT_NE(std::find(sink.texts.begin(), sink.texts.end(), "::RegisterClass( &winc );"), sink.texts.end());
}

}  // namespace
