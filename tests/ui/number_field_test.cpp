// Number fields: dragging a digit, the limits, typed text (also text that overflows), the decimal point,
// snapping to whole samples, the wheel and the notifications.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "tests/support/ui_test_support.h"
#include "tests/support/widget_test_support.h"
#include "ui/widgets/controls/dragging_input.h"
#include "ui/widgets/controls/dragging_input_float.h"
#include "ui/widgets/controls/number_text.h"

namespace {

using g_t::dragging_input_float_t;
using g_t::dragging_input_t;
namespace t = g_t::test;

// Works an integer field and a fixed-point field with mouse, wheel and typed text, and compares
// the number shown (get_value), the number committed (value) and the WM_COMMAND notices their
// parent received. Numbers are whole counts of the last decimal place, so with two decimals 150
// means 1.50. Mouse positions are given as glyph columns from the right, where the decimal point
// takes up a column of its own. In a digit drag the press picks the column, moves change only the
// number shown, and the release commits it. parse_typed_number is tested alone and again through
// the edit box.
constexpr int field_w = 64;  // eight glyph columns

class number_field_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { t::init_com(); }
  // The id comes back as the wparam of the notices.
  number_field_test() { field.id = 7; }

  // Client x in the middle of glyph column `c` (0 is the rightmost).
  static int column_x(int c) { return field_w - 8 * c - 4; }
  static void send(dragging_input_t& f, UINT message, int x, int y, WPARAM wparam = 0) {
    ::SendMessageW(f.hwnd(), message, wparam, t::at(x, y));
  }
  // Presses in the middle of the column, x = 52 for column 1, and moves by `dy` without releasing,
  // so that a test can look at the field in mid-drag.
  void drag(dragging_input_t& f, int column, int dy) {
    send(f, WM_LBUTTONDOWN, column_x(column), 8, MK_LBUTTON);
    send(f, WM_MOUSEMOVE, column_x(column), 8 + dy, MK_LBUTTON);
  }
  // Types `text` into the field's edit box and presses Enter.
  static void type(dragging_input_t& f, const wchar_t* text) {
    ::SendMessageW(f.hwnd(), WM_CHAR, text[0], 0);
    // The first character only opens the box. The whole text is then set directly, past the filter
    // for single keys, which is how a text like "1..5" can get in at all.
    ASSERT_TRUE(::IsWindowVisible(f.edit)) << "a digit opens the edit box";
    ::SetWindowTextW(f.edit, text);
    ::SendMessageW(f.edit, WM_KEYDOWN, VK_RETURN, 0);
  }
  size_t told() const { return mw.count(WM_COMMAND); }

  t::plain_main_window_t mw{0, {100, 100, 400, 300}};
  // 60 pixels are asked for, yet the tests reckon with field_w = 64, eight full columns of 8
  // pixels.
  dragging_input_t field{&mw, mw.frame.get(), 10, 10, 60, 16};
};

// The steps follow (dy + 7) / 16 rounded down: 8 gives 0, 9 gives 1, 24 still 1 and 25 gives 2.
// Upwards the step comes a pixel sooner, as -8 already gives -1. In column 1 a step is worth 10.
TEST_F(number_field_test, a_drag_changes_the_digit_by_one_unit_per_16_pixels) {
  struct {
    int dy;
    int64_t shown;
  } cases[] = {{8, 500}, {9, 510}, {24, 510}, {25, 520}, {-8, 490}, {-24, 480}, {0, 500}};
  field.set_value(500);
  for (auto c : cases) {
    drag(field, 1, c.dy);  // the tens
    EXPECT_EQ(field.get_value(), c.shown) << c.dy << " pixels";
    EXPECT_EQ(told(), c.shown != 500 ? 1u : 0u) << "a move that changes the value tells the parent";
    send(field, WM_LBUTTONUP, column_x(1), 8 + c.dy);
    EXPECT_EQ(field.value, c.shown) << "the release commits";
    ASSERT_EQ(told(), c.shown != 500 ? 2u : 1u) << "the release tells the parent even without a change";
    EXPECT_EQ(mw.received.back().wparam, 7u);
    EXPECT_EQ(mw.received.back().lparam, reinterpret_cast<LPARAM>(&field));
    // The value is put back before the list is cleared, so that the next row counts only the
    // notices of its own drag.
    field.set_value(500);
    mw.received.clear();
  }
}

TEST_F(number_field_test, past_the_limit_the_drum_stops_and_the_release_commits_the_limit) {
  field.max = 1000;
  field.set_value(1000);
  ::UpdateWindow(field.hwnd());
  t::capture_t at_rest = t::capture_window(field.hwnd());
  field.set_value(990);
  // 120 pixels are 7 steps of ten, which would lead from 990 to 1060.
  drag(field, 1, 120);
  EXPECT_EQ(field.get_value(), 1000);
  ::UpdateWindow(field.hwnd());
  t::capture_t dragged = t::capture_window(field.hwnd());
  // A digit caught halfway through its roll would change the picture even though the number is
  // right, hence the comparison with the field at rest.
  EXPECT_EQ(dragged.pixels, at_rest.pixels) << "no digit rolls at the limit";
  send(field, WM_LBUTTONUP, column_x(1), 128);
  EXPECT_EQ(field.value, 1000);
}

// The text is scaled to `decimals` places: "5" with two places is 500. Surplus places are cut and
// not rounded, so 1.567 gives 156. The largest 64-bit number is still accepted, with a point in it
// too, and one more is refused instead of wrapping round. A minus sign counts only in front, and
// only if the field permits it.
TEST(number_text_test, typed_text_is_read_at_the_fields_places_and_text_that_overflows_is_no_number) {
  constexpr int64_t top = std::numeric_limits<int64_t>::max();
  struct {
    const wchar_t* text;
    int decimals;
    bool minus;
    bool valid;
    int64_t value;
  } cases[] = {
      {L"1.5", 2, false, true, 150},
      {L"1.567", 2, false, true, 156},
      {L"5", 2, false, true, 500},
      {L".5", 2, false, true, 50},
      {L"12", 0, false, true, 12},
      {L"1..5", 2, false, false, 0},
      {L"1a", 2, false, false, 0},
      {L"-1.25", 2, true, true, -125},
      {L"-1.25", 2, false, false, 0},
      {L"1-2", 0, true, false, 0},
      {L"9223372036854775807", 0, false, true, top},
      {L"92233720368547758.07", 2, false, true, top},
      {L"9223372036854775808", 0, false, false, 0},   // one past the range
      {L"18446744073709551621", 0, false, false, 0},  // would wrap to 5
      {L"184467440737095517", 2, false, false, 0},    // scaled by 100 it would wrap to 84
      {L"1.000000000000000000000", 2, false, false, 0},
  };
  for (auto c : cases) {
    int64_t value = -1;
    const std::string text(c.text, c.text + wcslen(c.text));
    EXPECT_EQ(g_t::parse_typed_number(c.text, c.decimals, c.minus, &value), c.valid) << text;
    // After a refusal nothing is promised about the output, so only the return value counts.
    if (c.valid) {
      EXPECT_EQ(value, c.value) << text;
    }
  }
}

TEST_F(number_field_test, typing_commits_a_number_and_leaves_the_value_for_anything_else) {
  field.decimals = 2;
  struct {
    const wchar_t* text;
    int64_t value;
  } cases[] = {
      {L"1.5", 150}, {L"1.567", 156}, {L"1..5", 42}, {L"184467440737095517", 42}, {L"18446744073709551621", 42},
  };
  for (auto c : cases) {
    // No text in the table yields 42, so finding it afterwards means that the text was refused.
    field.set_value(42);
    mw.received.clear();
    type(field, c.text);
    EXPECT_FALSE(::IsWindowVisible(field.edit));
    EXPECT_EQ(field.value, c.value) << std::string(c.text, c.text + wcslen(c.text));
    EXPECT_EQ(told(), c.value != 42 ? 1u : 0u) << "told only of a change";
  }
  // Keys other than digits and the point never reach the text.
  ::SendMessageW(field.hwnd(), WM_CHAR, L'1', 0);
  for (wchar_t c : std::wstring(L"a2-.5")) ::SendMessageW(field.edit, WM_CHAR, c, 0);
  wchar_t text[16] = {};
  ::GetWindowTextW(field.edit, text, 16);
  // The "1" opened the box; of "a2-.5" the letter and the minus sign are dropped, which leaves
  // 12.5, or 1250 at two places.
  EXPECT_STREQ(text, L"12.5");
  ::SendMessageW(field.edit, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(field.value, 1250);
}

TEST_F(number_field_test, two_decimals_show_a_leading_zero_before_the_point) {
  field.decimals = 2;
  field.set_value(5);
  send(field, WM_LBUTTONDBLCLK, column_x(0), 8);
  wchar_t text[16] = {};
  ::GetWindowTextW(field.edit, text, 16);
  EXPECT_STREQ(text, L"0.05");
  ::ShowWindow(field.edit, SW_HIDE);
  ::InvalidateRect(field.hwnd(), nullptr, FALSE);
  ::UpdateWindow(field.hwnd());
  // The edit box is hidden and the field repainted first, so the picture shows the glyphs the
  // field draws itself.
  t::capture_t shot = t::capture_window(field.hwnd());
  int drawn = 0;  // glyph columns with light pixels, from the right
  for (int column = 0; column < 8; ++column) {
    bool light = false;
    for (int y = 0; y < 16; ++y)
      for (int x = field_w - 8 * column - 8; x < field_w - 8 * column; ++x) light |= t::green(shot.at(x, y)) > 150;
    // Counting stops at the first dark column, so a gap inside the number would make the count too
    // small.
    if (!light) break;
    ++drawn;
  }
  EXPECT_EQ(drawn, 4) << "0.05";
}

// Numbers that amount to the same count of samples collapse into one. The integer field goes to
// the lowest of them and the fixed-point field to the middle: anything from 8 to 14 becomes 8 in
// the one and 11 in the other, and 7 becomes 0 and 3.
TEST_F(number_field_test, delays_snap_to_whole_samples_at_the_sampling_rate) {
  dragging_input_float_t fixed(&mw, mw.frame.get(), 10, 40, 64, 16);
  for (dragging_input_t* f : {static_cast<dragging_input_t*>(&field), static_cast<dragging_input_t*>(&fixed)}) {
    f->rate = 48000;  // 8 to 14 mm all take one whole sample
    f->max = 100000;
  }
  struct {
    int64_t committed, integer, fixed_point;
  } cases[] = {{11, 8, 11}, {10, 8, 11}, {14, 8, 11}, {15, 15, 18}, {7, 0, 3}};
  for (auto c : cases) {
    field.set_value(c.committed);
    fixed.set_value(c.committed);
    EXPECT_EQ(field.value, c.integer) << c.committed;
    EXPECT_EQ(fixed.value, c.fixed_point) << c.committed;
  }
}

// Each full glyph width of 8 pixels moves the point by one place. To the left the value is
// multiplied by 10, to the right its last digit is dropped, so 157 becomes 15. Moving 24 pixels
// left asks for three more places but gets two, as it stops at four.
TEST_F(number_field_test, dragging_the_point_changes_the_places_but_never_below_one) {
  dragging_input_float_t fixed(&mw, mw.frame.get(), 10, 40, 64, 16);
  fixed.max = 1000000;
  fixed.max_dec = 0;
  struct {
    int64_t value;
    int decimals, dx;
    int64_t new_value;
    int new_decimals;
  } cases[] = {
      {150, 2, -8, 1500, 3},   // 1.50 becomes 1.500
      {157, 2, 8, 15, 1},      // 1.57 becomes 1.5
      {15, 1, 16, 15, 1},      // no fewer than one place
      {150, 2, -24, 15000, 4}, // no more than the limit
      {150, 2, -7, 150, 2},    // less than a glyph: nothing yet
  };
  for (auto c : cases) {
    fixed.decimals = c.decimals;
    fixed.set_value(c.value);
    mw.received.clear();
    // As many digits stand to the right of the point as there are decimals, so that number is also
    // its column: with two decimals x is 44.
    const int point_x = column_x(c.decimals);
    send(fixed, WM_LBUTTONDOWN, point_x, 8, MK_LBUTTON);
    EXPECT_TRUE(fixed.point_drag);
    send(fixed, WM_MOUSEMOVE, point_x + c.dx, 8, MK_LBUTTON);
    // Checked before the release: unlike a digit drag, moving the point changes `value` and
    // `decimals` at once.
    EXPECT_EQ(fixed.value, c.new_value) << c.value << " moved " << c.dx;
    EXPECT_EQ(fixed.decimals, c.new_decimals) << c.value << " moved " << c.dx;
    EXPECT_EQ(told(), c.new_decimals != c.decimals ? 1u : 0u);
    send(fixed, WM_LBUTTONUP, point_x + c.dx, 8);
    EXPECT_FALSE(fixed.point_drag);
  }
}

TEST_F(number_field_test, a_press_on_the_point_of_the_integer_field_drags_no_digit) {
  field.decimals = 2;
  field.set_value(150);
  send(field, WM_LBUTTONDOWN, column_x(2), 8, MK_LBUTTON);
  // On a digit, 40 pixels would be two steps.
  send(field, WM_MOUSEMOVE, column_x(2), 48, MK_LBUTTON);
  EXPECT_EQ(field.get_value(), 150);
  // The pointer is now over a digit, but the column was settled by the press, so this digit must
  // not start to roll.
  send(field, WM_MOUSEMOVE, column_x(1), 48);
  EXPECT_EQ(field.get_value(), 150) << "moving on after the press drags nothing either";
  send(field, WM_LBUTTONUP, column_x(1), 48);
  EXPECT_EQ(field.value, 150);
}

// 500 shows as 50.0, so a step is worth 10 in column 2 and 100 in column 3. Half notches add up:
// two of 60 make one step of 120. A message of 240 still counts as a single step.
TEST_F(number_field_test, the_wheel_changes_the_digit_under_the_cursor_by_one_unit_per_message) {
  field.decimals = 1;  // columns: 0 tenths, 1 the point, 2 ones, 3 tens
  struct {
    const char* what;
    int column;
    std::vector<int> deltas;
    int64_t value;
  } cases[] = {
      {"away from the user lowers", 2, {120}, 490},
      {"towards the user raises", 2, {-120}, 510},
      {"two notches in one message: one unit", 3, {240}, 400},
      {"two half notches", 0, {60, 60}, 499},
      {"one half notch", 0, {60}, 500},
      {"over the point: nothing", 1, {120}, 500},
  };
  // Wheel messages carry screen coordinates, unlike the button messages, so the field's place on
  // the screen is needed.
  RECT screen;
  ::GetWindowRect(field.hwnd(), &screen);
  for (auto& c : cases) {
    field.set_value(500);
    // A half notch left over from one row would otherwise complete a step in the next.
    field.wheel_rest = field.wheel_dir = 0;
    mw.received.clear();
    for (int d : c.deltas)
      ::SendMessageW(field.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, d), t::at(screen.left + column_x(c.column), screen.top + 8));
    EXPECT_EQ(field.value, c.value) << c.what;
    EXPECT_EQ(told(), c.value != 500 ? 1u : 0u) << c.what;
  }
}

// Counts the wheel messages that reach a window.
LRESULT CALLBACK count_wheels(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR count) {
  // `count` is the address of a local variable of the test, so the subclass has to be removed
  // before that test returns.
  if (message == WM_MOUSEWHEEL) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wparam, lparam);
}

TEST_F(number_field_test, a_wheel_turned_with_the_pointer_off_the_field_goes_to_its_parent) {
  // The wheel comes to the window with the focus wherever the pointer is: a field must not turn some
  // digit for a pointer elsewhere, and the page it sits on scrolls instead.
  int parent_wheels = 0;
  ::SetWindowSubclass(mw.frame.get(), count_wheels, 1, reinterpret_cast<DWORD_PTR>(&parent_wheels));
  RECT screen;
  ::GetWindowRect(field.hwnd(), &screen);
  // One point to the left of the field, one below a digit's column and one to the right: a
  // matching x alone must not be enough to turn that digit.
  const POINT away[] = {{screen.left - 20, screen.top + 8},
                        {screen.left + column_x(2), screen.bottom + 10},
                        {screen.right + 3, screen.top + 8}};
  field.set_value(500);
  for (POINT p : away) ::SendMessageW(field.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), t::at(p.x, p.y));
  EXPECT_EQ(field.value, 500);
  EXPECT_EQ(told(), 0u);
  EXPECT_EQ(parent_wheels, 3);
  ::RemoveWindowSubclass(mw.frame.get(), count_wheels, 1);
}

TEST_F(number_field_test, the_fixed_point_field_takes_negative_numbers_and_shows_its_sign) {
  dragging_input_float_t fixed(&mw, mw.frame.get(), 10, 40, 64, 16);
  // The negative minimum goes with the sign here; the integer field above dropped the "-" while
  // typing.
  fixed.min = -100000;
  fixed.decimals = 2;
  fixed.set_value(-125);
  send(fixed, WM_LBUTTONDBLCLK, column_x(0), 8);
  wchar_t text[16] = {};
  ::GetWindowTextW(fixed.edit, text, 16);
  EXPECT_STREQ(text, L"-1.25");
  ::SendMessageW(fixed.edit, WM_KEYDOWN, VK_RETURN, 0);
  // Enter has just closed the box, so type() can open it again, this time with a minus sign as the
  // first character.
  type(fixed, L"-3.5");
  EXPECT_EQ(fixed.value, -350);
  RECT rc;
  ::GetClientRect(fixed.hwnd(), &rc);
  EXPECT_EQ(rc.bottom, 16) << "one glyph cell high, whatever the height asked for";
}

}  // namespace
