// The arithmetic of a main window: side pane widths, splitter clamps, the window-size rule, clone
// placement, the animated-GIF test, the sizing shadow's clamp and the information bar's fade.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/main_window/layout_rules.h"

namespace {

using namespace g_t;

// In the first four rows the middle keeps 380 pixels: 800 leaves 420, so the left pane drops from
// 300 to 220 and the narrower right one keeps its 200. At 640 only 260 is left, and equal panes
// take 130 each. At 780 the two 200s fit exactly. In the last row 979 leaves 599 for a wanted 600;
// one pixel short is enough to bring in the limit of 400.
TEST(main_window_rules, the_wider_side_pane_gives_way_first_and_the_rest_is_shared) {
  struct {
    const char* label;
    int split1, split2, width, left, right;
  } cases[] = {
      {"800 wide: the left pane shrinks to the right one's width", 300, 200, 800, 220, 200},
      {"640 wide, equal panes: each loses half", 300, 300, 640, 130, 130},
      {"the right pane is wider: it gives way", 150, 300, 700, 150, 170},
      {"enough room: the splits stand", 200, 200, 780, 200, 200},
      {"very narrow: clamped to 16 and 20", 200, 200, 100, 16, 20},
      {"a split over 400 is shown at most 400 when it must shrink", 500, 100, 979, 400, 100},
  };
  for (const auto& c : cases) {
    pane_widths_t w = derive_widths(c.split1, c.split2, c.width);
    EXPECT_EQ(w.left, c.left) << c.label;
    EXPECT_EQ(w.right, c.right) << c.label;
  }
}

// The first splitter is measured from the left edge, the second from the right: 1000 - 700 stores
// 300. Pixels are scaled by 96 / dpi, so 300 at 144 DPI stores 200. The lower limits differ, 100
// for the first and 104 for the second; the upper one is 400 for both.
TEST(main_window_rules, splitters_store_their_position_in_96_dpi_units_within_their_limits) {
  struct {
    int which, client_width, x, dpi, stored;
  } cases[] = {
      {1, 1000, 50, 96, 100},   {1, 1000, 1000, 96, 400}, {1, 1000, 250, 96, 250}, {1, 1500, 300, 144, 200},
      {2, 1000, 700, 96, 300},  {2, 1000, 990, 96, 104},  {2, 1000, 100, 96, 400}, {2, 1500, 1200, 144, 200},
  };
  for (const auto& c : cases) {
    int stored = c.which == 1 ? v_split1_of(c.x, c.dpi) : v_split2_of(c.client_width, c.x, c.dpi);
    EXPECT_EQ(stored, c.stored) << "splitter " << c.which << " at " << c.x << ", " << c.dpi << " DPI";
  }
}

// A frame of 16 x 39 pixels at 96 DPI, scaled with the DPI.
SIZE test_frame(int dpi) { return {16 * dpi / 96, 39 * dpi / 96}; }

// The frame comes off at the old DPI and goes on at the new one, so only the client part is
// scaled. From 96 to 144 the width 800 becomes 784 * 3 / 2 + 24 = 1200; with an absolute DPI it is
// 784 + 24 = 808. The expected heights rely on integer division: 39 * 144 / 96 gives 58.
TEST(main_window_rules, the_stored_size_scales_its_client_part_unless_the_dpi_is_absolute) {
  struct {
    const char* label;
    SIZE stored;
    int from, to;
    bool dpi_abs;
    SIZE expected;
  } cases[] = {
      {"same DPI", {800, 600}, 96, 96, false, {800, 600}},
      {"96 to 144", {800, 600}, 96, 144, false, {(800 - 16) * 3 / 2 + 24, (600 - 39) * 3 / 2 + 58}},
      {"144 to 96", {1200, 900}, 144, 96, false, {(1200 - 24) * 2 / 3 + 16, (900 - 58) * 2 / 3 + 39}},
      {"96 to 144, absolute: the client keeps its size", {800, 600}, 96, 144, true, {800 - 16 + 24, 600 - 39 + 58}},
      {"144 to 96, absolute", {1200, 900}, 144, 96, true, {1200 - 24 + 16, 900 - 58 + 39}},
  };
  for (const auto& c : cases) {
    // The frame function is passed in, so these results don't depend on the system's real border
    // sizes.
    SIZE s = apply_size_rule(c.stored, c.from, c.to, c.dpi_abs, test_frame);
    EXPECT_EQ(s.cx, c.expected.cx) << c.label;
    EXPECT_EQ(s.cy, c.expected.cy) << c.label;
  }
}

TEST(main_window_rules, the_frame_comes_from_the_system_at_each_dpi) {
  for (int dpi : {96, 144}) {
    // The rectangle stands for a 500 x 500 client area; whatever the system adds around it is the
    // frame.
    RECT r = {0, 0, 500, 500};
    ::AdjustWindowRectExForDpi(&r, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
    SIZE frame = frame_size_at(dpi);
    EXPECT_EQ(frame.cx, r.right - r.left - 500) << dpi;
    EXPECT_EQ(frame.cy, r.bottom - r.top - 500) << dpi;
  }
}

// The clone is shifted by 50 pixels both ways, and the rows fix the order of tries: down-left,
// up-right, down-right. If none fits, the down-left place is pushed into the work area: in the
// last row (550, 550) with height 560 would end at 1110, so the top moves up to 1000 - 560 = 440.
TEST(main_window_rules, a_clone_goes_beside_its_source_where_it_fits) {
  const RECT work = {0, 0, 1280, 1000};
  struct {
    const char* label;
    RECT source;
    SIZE size;
    POINT expected;
  } cases[] = {
      {"down-left fits", {100, 100, 900, 700}, {800, 600}, {50, 150}},
      {"at the left edge: up-right", {0, 100, 800, 700}, {800, 600}, {50, 50}},
      {"at the bottom-left corner: up-right", {0, 400, 800, 1000}, {800, 600}, {50, 350}},
      {"at the top edge: down-left", {480, 0, 1280, 600}, {800, 600}, {430, 50}},
      {"at the top-left corner: down-right", {0, 0, 800, 600}, {800, 600}, {50, 50}},
      {"wider than the area: down-left pushed in", {0, 0, 1300, 1000}, {1300, 1000}, {0, 0}},
      {"too low everywhere: down-left pushed up", {600, 500, 1280, 1000}, {700, 560}, {550, 440}},
  };
  for (const auto& c : cases) {
    POINT p = place_clone(c.source, c.size, work);
    EXPECT_EQ(p.x, c.expected.x) << c.label;
    EXPECT_EQ(p.y, c.expected.y) << c.label;
  }
}

// A GIF header (logical screen descriptor with `packed` at byte 10), `colours` table bytes, then `next`.
std::vector<uint8_t> gif(uint8_t packed, size_t colours, std::vector<uint8_t> next) {
  // These are 13 bytes, so a colour table, or the first block when there is none, starts at offset
  // 13.
  std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, packed, 0, 0};
  // `colours` counts bytes, three for each colour: 12 for a table of 4, 768 for one of 256.
  bytes.resize(bytes.size() + colours, 0);
  bytes.insert(bytes.end(), next.begin(), next.end());
  return bytes;
}

// The low three bits of the packed byte give the table size, but they count only when the top bit
// is set: 0x07 has no table, and the extension follows the header directly. The cut rows make sure
// that data ending early gives false.
TEST(main_window_rules, a_gif_is_animated_when_an_application_extension_follows_its_colour_table) {
  struct {
    const char* label;
    std::vector<uint8_t> bytes;
    bool animated;
  } cases[] = {
      {"no colour table, application extension", gif(0x00, 0, {0x21, 0xFF, 0x0B}), true},
      {"4-colour table, application extension", gif(0x81, 12, {0x21, 0xFF, 0x0B}), true},
      {"256-colour table, application extension", gif(0x87, 768, {0x21, 0xFF, 0x0B}), true},
      {"table size bits without the table flag", gif(0x07, 0, {0x21, 0xFF, 0x0B}), true},
      {"graphic control extension first", gif(0x81, 12, {0x21, 0xF9, 0x04}), false},
      {"an image descriptor first", gif(0x00, 0, {0x2C, 0x00}), false},
      {"cut right before the label", gif(0x81, 12, {0x21}), false},
      {"cut inside the colour table", gif(0x87, 20, {}), false},
      {"cut before the packed byte", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, false},
      {"empty", {}, false},
  };
  // An empty vector may return a null pointer from data(), so the length has to decide before a
  // byte is read.
  for (const auto& c : cases) EXPECT_EQ(is_animated_gif(c.bytes.data(), c.bytes.size()), c.animated) << c.label;
}

// The grab offset is added to the cursor: 80 - 3 = 77. The side opposite the dragged one stays
// put, and the minimum is measured from it: the left edge stops at 900 - 640 = 260, the bottom one
// at 100 + 480 = 580.
TEST(main_window_rules, the_sizing_shadow_follows_the_cursor_and_stops_at_the_minimum_size) {
  const RECT frame = {100, 100, 900, 700};
  const SIZE min = {640, 480};
  struct {
    const char* label;
    int edge;
    POINT cursor, offset;
    RECT expected;
  } cases[] = {
      {"left edge outwards", 1, {50, 400}, {0, 0}, {50, 100, 900, 700}},
      {"left edge beyond the minimum: right - minimum", 1, {500, 400}, {0, 0}, {260, 100, 900, 700}},
      {"right edge beyond the minimum: left + minimum", 5, {300, 400}, {0, 0}, {100, 100, 740, 700}},
      {"top edge beyond the minimum: bottom - minimum", 3, {400, 600}, {0, 0}, {100, 220, 900, 700}},
      {"bottom edge beyond the minimum: top + minimum", 7, {400, 150}, {0, 0}, {100, 100, 900, 580}},
      {"top-left corner with the grab offset", 2, {80, 90}, {-3, -4}, {77, 86, 900, 700}},
      {"bottom-right corner", 6, {1000, 800}, {2, 2}, {100, 100, 1002, 802}},
      {"bottom-left corner clamped both ways", 8, {700, 300}, {0, 0}, {260, 100, 900, 580}},
      {"top-right corner moves only its edges", 4, {950, 50}, {0, 0}, {100, 50, 950, 700}},
      {"a move: nothing changes", 0, {10, 10}, {0, 0}, {100, 100, 900, 700}},
  };
  for (const auto& c : cases) {
    RECT r = propose_sizing_rect(frame, c.edge, c.cursor, c.offset, min);
    EXPECT_TRUE(::EqualRect(&r, &c.expected)) << c.label << ": " << r.left << "," << r.top << "," << r.right << ","
                                              << r.bottom;
  }
}

// The system's hit codes don't run clockwise, so the array's order sets the expected number. These
// are the edge numbers propose_sizing_rect takes.
TEST(main_window_rules, borders_are_numbered_clockwise_from_the_left) {
  const LRESULT hits[] = {HTLEFT, HTTOPLEFT, HTTOP, HTTOPRIGHT, HTRIGHT, HTBOTTOMRIGHT, HTBOTTOM, HTBOTTOMLEFT};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sizing_edge_of(hits[i]), i + 1);
  // A hit off the borders gives 0, the edge for which propose_sizing_rect leaves the frame
  // unchanged.
  for (LRESULT other : {LRESULT{HTCAPTION}, LRESULT{HTCLIENT}, LRESULT{HTNOWHERE}}) EXPECT_EQ(sizing_edge_of(other), 0);
}

// The curve 210 * (1 - 0.99^ms) heads for 210 and is cut off at 200, so the fade really ends
// instead of creeping towards its limit.
TEST(main_window_rules, the_information_bar_fades_to_200_in_about_300_ms) {
  EXPECT_EQ(info_fade_value(0), 0);
  EXPECT_EQ(info_fade_value(1), 2);    // 210 * 0.01
  EXPECT_EQ(info_fade_value(100), 133);  // 210 * (1 - 0.99^100)
  // The curve is at about 199.9 here, so the value must be truncated; rounding would already give
  // 200.
  EXPECT_LT(info_fade_value(302), 200);
  EXPECT_EQ(info_fade_value(304), 200);
  EXPECT_EQ(info_fade_value(60000), 200);
}

// Zero and negative values are replaced because a DPI is used as a divisor when sizes are scaled;
// a plausible one passes unchanged.
TEST(main_window_rules, a_damaged_dpi_setting_counts_as_96) {
  EXPECT_EQ(sane_dpi(0), 96);
  EXPECT_EQ(sane_dpi(-120), 96);
  EXPECT_EQ(sane_dpi(144), 144);
}

}  // namespace
