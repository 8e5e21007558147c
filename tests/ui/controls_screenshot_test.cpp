// A window with every control of the kind, a tooltip with its glow and a glow around a hovered arrow,
// read back from the screen and saved as "ui_widgets_test.bmp" beside the tests; a tooltip seen with its
// text over a window raised after the tooltip's own was made.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/base/app_name.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/dragging_input_float.h"
#include "ui/widgets/controls/scrollbar.h"
#include "ui/widgets/controls/trackbar.h"
#include "ui/widgets/glow/tooltips.h"

namespace {

namespace t = g_t::test;

TEST(controls_screenshot_test, every_control_draws_with_its_glows_on_screen) {
  t::init_com();
  const RECT place = {700, 600, 1220, 900};  // clear of the other tests' fixed windows
  t::plain_main_window_t mw(0, place);
  HWND frame = mw.frame.get();
  // Topmost: a window another test shows meanwhile must not come between the pointer and the arrow.
  ::SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  g_t::scrollbar_t down(&mw, frame, false), across(&mw, frame, true);
  ::SetWindowPos(down.hwnd(), nullptr, 504, 0, 16, 284, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(across.hwnd(), nullptr, 0, 284, 504, 16, SWP_NOZORDER | SWP_NOACTIVATE);
  down.set_size(50);
  down.set_pos(10);
  across.set_size(20);
  across.set_pos(15);

  g_t::trackbar_t line(&mw, frame), wedge(&mw, frame);
  ::SetWindowPos(line.hwnd(), nullptr, 20, 20, 240, 24, SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(wedge.hwnd(), nullptr, 20, 60, 120, 24, SWP_NOZORDER | SWP_NOACTIVATE);
  line.set_size(100);
  line.set_pos(60);
  wedge.wedge = 1;
  wedge.set_pos(700);

  g_t::dragging_input_t whole(&mw, frame, 20, 110, 64, 16);
  whole.set_value(1234);
  g_t::dragging_input_float_t fixed(&mw, frame, 20, 140, 80, 16);
  fixed.min = -100000;
  fixed.decimals = 2;
  fixed.set_value(-125);

  // The pointer rests on the down arrow, which glows.
  RECT arrow;
  down.get_rect(g_t::scrollbar_t::second_arrow, &arrow);
  POINT over = {(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2};
  ::ClientToScreen(down.hwnd(), &over);
  ::SetCursorPos(over.x, over.y);
  ::SendMessageW(down.hwnd(), WM_MOUSEMOVE, 0, t::at((arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2));
  ASSERT_NE(down.shadow, nullptr);

  g_t::tooltips_t tip(&mw, frame);
  tip.change_dpi(96);
  tip.popup(L"ツールチップ tooltip", place.left + 300, place.top + 100, 0, false);
  for (HWND w : {down.hwnd(), across.hwnd(), line.hwnd(), wedge.hwnd(), whole.hwnd(), fixed.hwnd()})
    ::InvalidateRect(w, nullptr, FALSE);
  t::pump_messages(400);
  ASSERT_NE(down.shadow, nullptr) << "the pointer stayed on the arrow";

  const RECT area = {place.left - 20, place.top - 20, place.right + 20, place.bottom + 20};
  t::capture_t shot = t::capture_screen(area);
  shot.save_bmp(g_t::get_module_dir() + L"ui_widgets_test.bmp");

  RECT tip_rect;
  ::GetWindowRect(tip.impl->hwnd(), &tip_rect);
  // Just outside the tooltip's right side lies its glow: blue over the grey frame.
  const uint32_t glow = shot.at(tip_rect.right + 1 - area.left, (tip_rect.top + tip_rect.bottom) / 2 - area.top);
  EXPECT_GT(t::blue(glow), t::red(glow) + 30) << t::red(glow) << "," << t::green(glow) << "," << t::blue(glow);
  ::ShowWindow(tip.impl->hwnd(), SW_HIDE);
  g_t::shadow_window_t::destroy_all(&mw);
}

TEST(controls_screenshot_test, a_tooltip_shows_its_text_over_a_window_raised_after_it_was_made) {
  // Controls make their tooltip window with their frame, hidden; the frame is shown and raised after it,
  // and again whenever it is clicked. The tooltip must still come up over it, text and all.
  t::init_com();
  t::plain_main_window_t mw(0, {700, 100, 1100, 400});
  g_t::tooltips_t tip(&mw, mw.frame.get());
  t::plain_main_window_t later(1, {720, 120, 1220, 500});
  HWND tip_window = tip.impl->hwnd();
  for (int delay : {0, 500}) {
    ::SetWindowPos(later.frame.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    t::test_clock_t clock;
    tip.popup(L"ツールチップ tooltip", 800, 200, delay, false);
    if (delay) {
      ::SendMessageW(tip_window, WM_TIMER, g_t::tooltips_impl_t::delay_timer, 0);
      clock.advance(400);  // the fade is through
      ::SendMessageW(tip_window, WM_TIMER, g_t::tooltips_impl_t::fade_timer, 0);
    }
    t::pump_messages(200);  // the display catches up
    EXPECT_EQ(t::tooltip_not_seen(tip_window), "") << "delay " << delay;
    tip.hide();
  }
  g_t::shadow_window_t::destroy_all(&mw);
  g_t::shadow_window_t::destroy_all(&later);
}

}  // namespace
