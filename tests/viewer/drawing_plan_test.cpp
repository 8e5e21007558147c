// The viewer's drawing plan without a device: mip levels, the resampling pass and level, the source
// coordinates of divided pictures, the zoom, the page layout, the offsets, marks, arrows, loupe and hit
// zones, each against values worked out by hand.
#include <gtest/gtest.h>
#include <windows.h>

#include "viewer/render/resample_plan.h"
#include "viewer/view/spread_layout.h"

namespace {

using namespace g_t;

// Compares all four edges exactly, without tolerance, so the rounding of the layout code is tested
// too.
bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string text(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

TEST(viewer_textures, mip_levels_count_by_the_width_alone_up_to_four) {
  struct {
    int width, levels;
  } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {8, 4}, {1000, 4}};
  // Each level halves the width, rounding down, until 1 is reached: 3 gives 3 and 1, two levels. A
  // width of 1000 could be halved further but stops at four.
  for (const auto& c : cases) EXPECT_EQ(mip_count(c.width), c.levels) << "width " << c.width;
  // A picture 1 x 1000 is still one level: its height does not count.
  EXPECT_EQ(mip_count(1), 1);
}

TEST(viewer_textures, the_pass_follows_the_widths_and_the_level_the_whole_textures_width) {
  struct {
    const char* what;
    // Three sizes: the target, the part of the picture that is drawn, and the whole texture. The
    // last two differ just for a half page.
    int dst_w, dst_h, src_w, src_h, tex_w, tex_h, mips;
    resample_kind_t kind;
    int level;
    float tex_w_at_level, tex_h_at_level;
  } cases[] = {
      {"equal sizes copy", 600, 800, 600, 800, 600, 800, 4, resample_kind_t::copy, 0, 600, 800},
      {"one wider, one lower enlarges", 7, 3, 6, 4, 6, 4, 3, resample_kind_t::enlarge, 0, 6, 4},
      {"same width, lower reduces", 600, 700, 600, 800, 600, 800, 4, resample_kind_t::reduce, 0, 600, 800},
      {"ratio 3", 533, 400, 1600, 1200, 1600, 1200, 4, resample_kind_t::reduce, 0, 1600, 1200},
      {"ratio 4, one level", 400, 300, 1600, 1200, 1600, 1200, 1, resample_kind_t::reduce, 0, 1600, 1200},
      {"ratio 4, two levels", 400, 300, 1600, 1200, 1600, 1200, 2, resample_kind_t::reduce, 1, 800, 600},
      {"ratio 8, two levels", 200, 150, 1600, 1200, 1600, 1200, 2, resample_kind_t::reduce, 1, 800, 600},
      {"ratio 8, three levels", 200, 150, 1600, 1200, 1600, 1200, 3, resample_kind_t::reduce, 2, 400, 300},
      {"ratio 16, three levels", 100, 75, 1600, 1200, 1600, 1200, 3, resample_kind_t::reduce, 2, 400, 300},
      {"ratio 16, four levels", 100, 75, 1600, 1200, 1600, 1200, 4, resample_kind_t::reduce, 3, 200, 150},
      {"a half page reads by the texture's ratio 8, not its own 4", 200, 150, 800, 1200, 1600, 1200, 4,
       resample_kind_t::reduce, 2, 400, 300},
  };
  for (const auto& c : cases) {
    // The widths choose the pass: 7 x 3 from 6 x 4 enlarges although it is lower, and the height
    // matters when the widths are equal. The level stays at least twice as wide as the target:
    // 1600 to 400 reads level 1, 800 wide, while 1600 to 533 stays at level 0, since 800 would be
    // less than 1066. The number of levels caps it: with two levels, 1600 to 200 reads level 1
    // instead of 2.
    const resample_pass_t p = choose_resample_pass(c.dst_w, c.dst_h, c.src_w, c.src_h, c.tex_w, c.tex_h, c.mips);
    EXPECT_EQ(p.kind, c.kind) << c.what;
    EXPECT_EQ(p.level, c.level) << c.what;
    // The first two constants are the size of the chosen level, not of the full texture: level 2
    // of 1600 x 1200 is 400 x 300. The other two are the target's size.
    EXPECT_FLOAT_EQ(p.constants[0], c.tex_w_at_level) << c.what;
    EXPECT_FLOAT_EQ(p.constants[1], c.tex_h_at_level) << c.what;
    EXPECT_FLOAT_EQ(p.constants[2], static_cast<float>(c.dst_w)) << c.what;
    EXPECT_FLOAT_EQ(p.constants[3], static_cast<float>(c.dst_h)) << c.what;
  }
}

// The picture is 1001 wide, an odd number, so its halves differ: the first takes 500 columns and
// the second 501. In either reading order the two parts meet without a gap or an overlap: 0 to 500
// and 500 to 1001, or 501 to 1001 and 0 to 501.
TEST(viewer_textures, each_half_of_a_divided_picture_reads_its_own_part_flipped_upright) {
  struct {
    const char* what;
    bool second_half, rtl;
    int page_w;
    bool right;
    float u0, u1;
  } cases[] = {
      {"first half, left to right: the left part", false, false, 500, false, 0.0f, 500.0f / 1001},
      {"second half, left to right: the right part", true, false, 501, true, 500.0f / 1001, 1.0f},
      {"first half, right to left: the right part", false, true, 500, true, 501.0f / 1001, 1.0f},
      {"second half, right to left: the left part", true, true, 501, false, 0.0f, 501.0f / 1001},
  };
  for (const auto& c : cases) {
    // The right part is taken when exactly one of second_half and rtl is true.
    EXPECT_EQ(takes_right_part(c.second_half, c.rtl), c.right) << c.what;
    // The right part starts at the picture's width less the page's: 1001 - 501 = 500, or 1001 -
    // 500 = 501. The left part starts at 0.
    const POINT o = page_source_origin(c.right, 1001, 600, c.page_w, 600);
    EXPECT_EQ(o.y, 0) << c.what;
    const quad_uv_t uv = resample_source_uv(o.x, o.y, c.page_w, 600, 1001, 600);
    EXPECT_FLOAT_EQ(uv.u0, c.u0) << c.what;
    EXPECT_FLOAT_EQ(uv.u1, c.u1) << c.what;
    // v = 0 is the bottom row: the target's top reads v = 1.
    EXPECT_FLOAT_EQ(uv.v_top, 1.0f) << c.what;
    EXPECT_FLOAT_EQ(uv.v_bottom, 0.0f) << c.what;
  }
}

TEST(viewer_zoom, the_track_bar_the_fit_and_the_big_fit_give_the_zoom) {
  // As wide as the 1200 x 700 view and higher than it. The height limits the fit to 700 / 800 =
  // 87.5 %, and the width alone would allow 100 %.
  const page_size_t spread{1200, 800};
  struct {
    const char* what;
    bool fit, big;
    int pos;
    page_size_t content;
    int zoom;
  } cases[] = {
      {"fit at position 3 fits exactly", true, false, 3, spread, zoom_fit},
      {"fit at position 4: 125 % of the fit, truncated", true, false, 4, spread, 109},
      {"big fit at position 4 fills the wider way", true, true, 4, spread, 125},
      {"big fit at position 3 is no plain fit", true, true, 3, spread, 100},
      {"fit off at position 0", false, false, 0, spread, 25},
      {"fit off at position 3", false, false, 3, spread, 100},
      {"fit off at position 8", false, false, 8, spread, 800},
      {"fit with the sizes unknown fits without dividing", true, false, 4, page_size_t{}, zoom_fit},
      {"fit with a zero height fits without dividing", true, true, 6, page_size_t{600, 0}, zoom_fit},
  };
  // With the fit on, the position's percentage multiplies the fit: position 4 stands for 125 %, so
  // 87.5 % x 1.25 = 109.375, cut to 109. The big fit takes the larger ratio, 100 %, and gives 125.
  // A plain fit at position 3 and a content without a size give zoom_fit instead of a number.
  for (const auto& c : cases) EXPECT_EQ(zoom_percent(c.fit, c.big, c.pos, c.content, 1200, 700), c.zoom) << c.what;
}

TEST(viewer_layout, pages_are_scaled_centred_and_put_in_reading_order) {
  const page_size_t tall{600, 800}, low{600, 400};
  struct {
    const char* what;
    page_size_t current;
    bool two;
    page_size_t next;
    bool rtl;
    int zoom;
    // The page rectangles go by their place on the screen, not by reading order; left_slot tells
    // which page lies on the left, 0 for the current one and 1 for the next.
    RECT left, right;  // right.left < 0: one page
    int left_slot;
  } cases[] = {
      {"a fitted spread fills the view's height", tall, true, tall, false, zoom_fit, {75, 0, 600, 700},
       {600, 0, 1125, 700}, 0},
      {"at 109 % the pages are 109 % of their size, scrolled to the far corner", tall, true, tall, false, 109,
       {-108, -172, 546, 700}, {546, -172, 1200, 700}, 0},
      {"the lower page is centred beside the higher one", tall, true, low, false, 50, {300, 150, 600, 550},
       {600, 250, 900, 450}, 0},
      {"right to left the current page is on the right", tall, true, low, true, 50, {300, 250, 600, 450},
       {600, 150, 900, 550}, 1},
      {"fitted, the right page takes the left one's height first", tall, true, low, false, zoom_fit,
       {1, 83, 400, 616}, {400, 83, 1199, 616}, 0},
      {"one fitted page", tall, false, {}, false, zoom_fit, {337, 0, 862, 700}, {-1, 0, 0, 0}, 0},
      {"one fitted page of unknown size is empty", {}, false, {}, false, zoom_fit, {600, 350, 600, 350},
       {-1, 0, 0, 0}, 0},
      {"a fitted spread with an unknown page draws only the known one", tall, true, {}, false, zoom_fit,
       {337, 0, 862, 700}, {862, 350, 862, 350}, 0},
      {"a zoomed spread with an unknown page shows the known one", tall, true, {}, false, 50, {450, 150, 750, 550},
       {750, 350, 750, 350}, 0},
  };
  for (const auto& c : cases) {
    // Offsets from a scroll far off: what is smaller than the view comes back centred.
    double ox = -5000, oy = -5000;
    // In the fitted spread both pages shrink to 87.5 %, 525 x 700, and the 1050 they take leaves
    // 75 on each side. At 109 % the spread is 1308 x 872, so the far scroll stops at 1200 - 1308 =
    // -108 and 700 - 872 = -172. For the lower page, 600 x 400 is first raised to 1200 x 800; the
    // spread is then 1800 wide and shrinks by two thirds to widths cut to 399 and 799, which
    // leaves 1 on the left.
    const spread_rects_t s = lay_out_spread(c.current, c.two ? &c.next : nullptr, c.rtl, c.zoom, 1200, 700, &ox, &oy);
    // A null next page must give one rectangle. The assertion ends the test on a wrong count,
    // before the slots are compared.
    ASSERT_EQ(s.count, c.right.left < 0 ? 1 : 2) << c.what;
    EXPECT_TRUE(same(s.pages[0].rect, c.left)) << c.what << ": " << text(s.pages[0].rect);
    EXPECT_EQ(s.pages[0].slot, c.left_slot) << c.what;
    if (s.count == 2) {
      EXPECT_TRUE(same(s.pages[1].rect, c.right)) << c.what << ": " << text(s.pages[1].rect);
      // The two slots are 0 and 1 in either order, so the right one follows from the left one.
      EXPECT_EQ(s.pages[1].slot, 1 - c.left_slot) << c.what;
    }
  }
}

TEST(viewer_layout, larger_content_keeps_its_offset_within_the_view_and_smaller_stays_centred) {
  struct {
    const char* what;
    int size, view, target;
    double current;
    int want_target;
    double want_current;
  } cases[] = {
      {"smaller: centred whatever the scroll", 600, 1000, -300, -250.5, 200, 200},
      {"larger, inside", 1500, 1000, -200, -100.5, -200, -100.5},
      {"larger, scrolled past the start", 1500, 1000, 40, 12.5, 0, 0},
      {"larger, scrolled past the end", 1500, 1000, -900, -700.0, -500, -500},
  };
  for (const auto& c : cases) {
    int target = c.target;
    double current = c.current;
    // Target and current offset are clipped separately, and the current one keeps its fraction. A
    // content of 1500 in a view of 1000 may lie between 1000 - 1500 = -500 and 0; one of 600 is
    // centred at (1000 - 600) / 2 = 200.
    clip_axis(c.size, c.view, &target, &current);
    EXPECT_EQ(target, c.want_target) << c.what;
    EXPECT_DOUBLE_EQ(current, c.want_current) << c.what;
  }
}

TEST(viewer_layout, a_new_page_starts_at_its_reading_start_or_entered_backwards_at_the_opposite_corner) {
  const page_size_t wide{1500, 900};
  struct {
    bool rtl, at_end;
    LONG x, y;
  } cases[] = {{false, false, 0, 0}, {true, false, -500, 0}, {false, true, -500, -200}, {true, true, 0, -200}};
  for (const auto& c : cases) {
    // The page is 500 wider and 200 higher than the view, so its far corner is at (-500, -200).
    // Reading right to left starts at the right edge, hence x -500 at the top; entering backwards
    // swaps both axes.
    const POINT p = start_target(wide, c.rtl, c.at_end, 1000, 700);
    EXPECT_EQ(p.x, c.x) << "rtl " << c.rtl << ", at end " << c.at_end;
    EXPECT_EQ(p.y, c.y) << "rtl " << c.rtl << ", at end " << c.at_end;
  }
  // The later half of a spread wider than the view, by where the spine lies.
  EXPECT_FALSE(shows_later_half(500, 500, 0, 1000, false)) << "the spread fits";
  // With two pages of 800, offset 0 puts the spine at 800 and the left page fills most of the
  // view; offset -600 puts it at 200 and the right page does. Right to left the later half is the
  // left page, so the answers turn round.
  EXPECT_FALSE(shows_later_half(800, 800, 0, 1000, false));
  EXPECT_TRUE(shows_later_half(800, 800, -600, 1000, false));
  EXPECT_TRUE(shows_later_half(800, 800, 0, 1000, true));
  EXPECT_FALSE(shows_later_half(800, 800, -600, 1000, true));
}

TEST(viewer_hit_test, zones_follow_the_edges_the_marks_and_the_undecided_spread) {
  // One input serves all the cases; the loop sets the three fields that vary anew each time, so
  // nothing carries over from the case before.
  hit_input_t in;
  in.w = 800;
  in.h = 600;
  in.marks[0] = RECT{300, 0, 348, 48};
  in.marks[1] = RECT{500, 0, 548, 48};
  in.mark0 = in.mark1 = true;
  struct {
    const char* what;
    int x, y;
    bool undecided, mark0, other;
    hit_zone_t zone;
  } cases[] = {
      {"(0, y) is outside", 0, 300, false, true, false, zone_none},
      {"(width, y) is the image", 800, 300, false, true, false, zone_image},
      {"(width / 8, y) is the left zone", 100, 300, false, true, false, zone_left},
      {"just right of it the image", 101, 300, false, true, false, zone_image},
      {"7 / 8 of the width is the right zone", 700, 300, false, true, false, zone_right},
      {"y 0 is outside", 400, 0, false, true, false, zone_none},
      {"below the view is outside", 400, 601, false, true, false, zone_none},
      {"inside mark 0", 300, 10, false, true, false, zone_mark0},
      {"mark 0's right edge is outside it", 348, 10, false, true, false, zone_image},
      {"inside mark 1", 547, 47, false, true, false, zone_mark1},
      {"a second half has no mark 0", 300, 10, false, false, false, zone_image},
      {"over another window", 400, 300, false, true, true, zone_none},
      {"undecided: the left zone is the image", 100, 300, true, true, false, zone_image},
      {"undecided: a mark is the image", 300, 10, true, true, false, zone_image},
  };
  for (const auto& c : cases) {
    in.undecided = c.undecided;
    in.mark0 = c.mark0;
    in.over_other_window = c.other;
    // The edge zones are an eighth of the width, 800 / 8 = 100: x 100 is still left and x 700
    // already right. Marks include their left and top edges but not their right and bottom ones,
    // so 547 hits mark 1 and 348 misses mark 0. An undecided spread turns zones and marks alike
    // into plain image.
    EXPECT_EQ(hit_zone(in, c.x, c.y), c.zone) << c.what;
  }
}

TEST(viewer_overlays, marks_sit_at_the_spine_and_clear_the_full_screen_strips) {
  const RECT page{100, 50, 700, 850};
  overlay_clearance_t none;
  // As the last two rows show, marks stay below 80, right of 40 and left of 980.
  overlay_clearance_t full{true, 80, 40, 980};
  struct {
    const char* what;
    RECT page;
    int slot;
    bool rtl;
    const overlay_clearance_t* clear;
    RECT mark;
  } cases[] = {
      {"current page, left to right: its right edge", page, 0, false, &none, {652, 0, 700, 48}},
      {"current page, right to left: its left edge", page, 0, true, &none, {100, 0, 148, 48}},
      {"next page, left to right: its left edge", page, 1, false, &none, {100, 0, 148, 48}},
      {"next page, right to left: its right edge", page, 1, true, &none, {652, 0, 700, 48}},
      {"full screen: below the strips, right of the left panel", {0, 0, 500, 700}, 1, false, &full, {40, 80, 88, 128}},
      {"full screen: left of the right panel", {500, 0, 1000, 700}, 0, false, &full, {932, 80, 980, 128}},
  };
  for (const auto& c : cases) {
    // A mark is a square of 48 at the page's inner edge, the right one when exactly one of slot 1
    // and rtl is false or both hold...
    const RECT m = mark_rect(c.page, c.slot, c.rtl, 48, *c.clear);
    EXPECT_TRUE(same(m, c.mark)) << c.what << ": " << text(m);
  }
}

TEST(viewer_overlays, arrows_fit_their_edge_zones_and_the_loupe_magnifies_around_the_cursor) {
  struct {
    bool right, full_screen;
    float left, top, r, bottom;
  } arrows[] = {{false, false, 25, 250, 75, 350}, {true, false, 725, 250, 775, 350}, {false, true, 25, 325, 75, 425}};
  for (const auto& a : arrows) {
    // The arrow is half as wide as its zone of 800 / 8 = 100 and centred in it, 25 to 75. The
    // picture's 128 x 256 shape makes it 100 high, around the middle at 300; full screen moves it
    // down by 75.
    const D2D1_RECT_F box = arrow_rect(a.right, 800, 600, a.full_screen, 128, 256);
    EXPECT_FLOAT_EQ(box.left, a.left);
    EXPECT_FLOAT_EQ(box.top, a.top);
    EXPECT_FLOAT_EQ(box.right, a.r);
    EXPECT_FLOAT_EQ(box.bottom, a.bottom);
  }

  // The square of 100 lies around the cursor and at factor 2 shows 50 of the page's pixels. The
  // cursor is at the middle of the 200 x 400 page, so u is 0.5 ± 25 / 200 and v is 0.5 ± 25 / 400,
  // with the top reading the larger v.
  const lupe_quad_t q = lupe_quad(RECT{100, 100, 300, 500}, 200, 300, 100, 2.0);
  EXPECT_TRUE(same(q.square, RECT{150, 250, 250, 350})) << text(q.square);
  EXPECT_FLOAT_EQ(q.u0, 0.375f);
  EXPECT_FLOAT_EQ(q.u1, 0.625f);
  EXPECT_FLOAT_EQ(q.v_top, 0.5625f);
  EXPECT_FLOAT_EQ(q.v_bottom, 0.4375f);
  // One over the magnified page size: 200 x 2 = 400 and 400 x 2 = 800.
  EXPECT_FLOAT_EQ(q.constants[0], 1.0f / 400);
  EXPECT_FLOAT_EQ(q.constants[1], 1.0f / 800);
  EXPECT_FLOAT_EQ(q.constants[2], 0.3f);
  // A page of no size gives no loupe rather than a division by zero.
  EXPECT_EQ(lupe_quad(RECT{100, 100, 100, 100}, 0, 0, 100, 2.0).constants[0], 0.0f);

  // A half of a divided picture is widened to the whole picture on its far side.
  EXPECT_TRUE(same(widen_to_picture(RECT{0, 0, 300, 600}, false, 1000, 1000, 500), RECT{0, 0, 600, 600}));
  // The half is 500 of 1000 columns and is drawn 300 wide, so the whole picture takes 600. A right
  // half grows to the left, from 0 to -300.
  EXPECT_TRUE(same(widen_to_picture(RECT{0, 0, 300, 600}, true, 1000, 1000, 500), RECT{-300, 0, 300, 600}));
}

}  // namespace
