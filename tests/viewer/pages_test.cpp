// The viewer's page model: the spread decision, turns and queued turns, the windows of kept pictures and
// textures, dividing wide pictures, screenful steps, the status bar and the file lists told of the page.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "filesys/view_links.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/pages_support.h"
#include "ui/device/dx11.h"
#include "viewer/open/file_list_link.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/screenful_step.h"
#include "viewer/view/viewer_timer.h"

namespace {

using namespace g_t::test;
using g_t::page_mode_auto;
using g_t::page_mode_single;
using g_t::page_mode_spread;

// Builds page lists of chosen sizes and checks how the viewer moves through them. The spread
// decision tells whether one or two pages are shown; turns, queued turns, dividing and screenful
// steps depend on it. Setting a page then decides which pictures and textures are kept, what the
// status bar shows and which item a file list selects. Options and callbacks that outlive a pane
// are put back at the end of the tests that change them. Most tests run a table of cases on one
// pane, with the options set before the list is built.
const char* mode_name(int mode) {
  return mode == page_mode_single ? "single" : mode == page_mode_spread ? "spread" : "auto";
}

// The answer is 1 for a spread, 0 for a single page and -1 while a size it depends on is unknown.
// In auto mode an unknown page gives -1, but spread mode pairs two unknown pages at once, even in
// a 700 x 1200 view. The cover option concerns page 0 only, so page 1 pairs again.
TEST(viewer_pages, the_spread_decision_follows_the_mode_the_view_shape_and_the_sizes) {
  pages_run_t run;
  struct {
    const char* what;
    int mode;
    bool cover;
    int w, h;
    std::vector<page_t> pages;
    int page, expected;
  } cases[] = {
      {"two portraits in a wide view", page_mode_auto, false, 1200, 700, {portrait(), portrait()}, 0, 1},
      {"a view taller than wide", page_mode_auto, false, 700, 1200, {portrait(), portrait()}, 0, 0},
      {"a square view", page_mode_auto, false, 800, 800, {portrait(), portrait()}, 0, 0},
      {"a landscape page stands alone", page_mode_auto, false, 1200, 700, {landscape(), portrait()}, 0, 0},
      {"a portrait before a landscape", page_mode_auto, false, 1200, 700, {portrait(), landscape()}, 0, 0},
      {"the page's size unknown", page_mode_auto, false, 1200, 700, {unknown_size(), portrait()}, 0, -1},
      {"the next page's size unknown", page_mode_auto, false, 1200, 700, {portrait(), unknown_size()}, 0, -1},
      {"a failed load counts as known", page_mode_auto, false, 1200, 700, {portrait(), failed_load()}, 0, 1},
      {"a portrait last page", page_mode_auto, false, 1200, 700, {portrait(), portrait()}, 1, 1},
      {"one page in the list", page_mode_auto, false, 1200, 700, {portrait()}, 0, 0},
      {"single never pairs", page_mode_single, false, 1200, 700, {portrait(), portrait()}, 0, 0},
      {"spread pairs landscapes", page_mode_spread, false, 1200, 700, {landscape(), landscape()}, 0, 1},
      {"spread pairs unknown sizes", page_mode_spread, false, 700, 1200, {unknown_size(), unknown_size()}, 0, 1},
      {"cover alone in auto", page_mode_auto, true, 1200, 700, {portrait(), portrait(), portrait()}, 0, 0},
      {"cover alone in single", page_mode_single, true, 1200, 700, {portrait(), portrait(), portrait()}, 0, 0},
      {"cover alone in spread", page_mode_spread, true, 1200, 700, {portrait(), portrait(), portrait()}, 0, 0},
      {"cover alone past the cover", page_mode_spread, true, 1200, 700, {portrait(), portrait(), portrait()}, 1, 1},
  };
  for (const auto& c : cases) {
    run.place_view(c.w, c.h);
    run.options(c.mode, false, c.cover);
    run.build(c.pages, c.page);
    EXPECT_EQ(run.view()->is_two_pages(0), c.expected) << c.what << " (" << mode_name(c.mode) << ")";
  }
}

// The walk value is 1 past the end, -1 before the start and 0 when the turn stayed in the list.
// With a cover alone the spreads begin at 1, so the turns go 0, 1, 3. Back from page 1 by a spread
// would be -1 and stops at 0.
TEST(viewer_pages, turns_move_by_spreads_and_ask_for_the_folder_walk_at_either_end) {
  pages_run_t run;
  const std::vector<page_t> five(5, portrait());
  struct {
    const char* what;
    int mode;
    bool cover;
    int from;
    bool forward;
    int page, walk;
  } cases[] = {
      {"a spread forward", page_mode_spread, false, 0, true, 2, 0},
      {"a single page forward", page_mode_single, false, 0, true, 1, 0},
      {"from the cover alone", page_mode_spread, true, 0, true, 1, 0},
      {"past the cover by spreads", page_mode_spread, true, 1, true, 3, 0},
      {"page 1 back in spread mode", page_mode_spread, false, 1, false, 0, 0},
      {"a spread back", page_mode_spread, false, 4, false, 2, 0},
      {"a landscape before stands alone", page_mode_auto, false, 4, false, 3, 0},
      {"page 0 back", page_mode_spread, false, 0, false, 0, -1},
      {"the last spread forward", page_mode_spread, false, 3, true, 3, 1},
      {"the last page forward", page_mode_single, false, 4, true, 4, 1},
  };
  for (const auto& c : cases) {
    run.options(c.mode, false, c.cover);
    std::vector<page_t> pages = five;
    // With a landscape at 3, pages 2 and 3 cannot be a spread. Going back from 4 therefore stops
    // at 3, where five portraits would give 2.
    if (c.mode == page_mode_auto) pages[3] = landscape();
    run.build(pages, c.from);
    if (c.forward)
      run.view()->to_next_async();
    else
      run.view()->to_prev_async();
    EXPECT_EQ(run.view()->page, c.page) << c.what;
    EXPECT_EQ(run.view()->walk_asked, c.walk) << c.what;
    EXPECT_EQ(run.view()->pending_turns, 0) << c.what;
  }
}

TEST(viewer_pages, single_steps_and_the_ends_ignore_spreads) {
  pages_run_t run;
  run.options(page_mode_spread);
  // Page 1 is on show with page 2 beside it. A spread turn would go to 3, but a single step goes
  // to 2.
  run.build(std::vector<page_t>(4, portrait()), 1);
  run.view()->to_next_one_async();
  EXPECT_EQ(run.view()->page, 2);
  run.view()->to_prev_one_async();
  EXPECT_EQ(run.view()->page, 1);
  EXPECT_TRUE(run.view()->backwards) << "a step back arrives backwards";
  // The bottom is the last page itself, 3, and not page 2, where the last spread would begin.
  run.view()->to_bottom();
  EXPECT_EQ(run.view()->page, 3);
  run.view()->to_next_one_async();
  EXPECT_EQ(run.view()->walk_asked, 1);
  EXPECT_EQ(run.view()->page, 3);
  run.view()->to_top();
  EXPECT_EQ(run.view()->page, 0);
  run.view()->to_prev_one_async();
  EXPECT_EQ(run.view()->walk_asked, -1);
  EXPECT_EQ(run.view()->page, 0);
}

TEST(viewer_pages, turns_wait_for_unknown_sizes_in_auto_mode_and_run_when_a_picture_arrives) {
  pages_run_t run;
  run.options(page_mode_auto);
  std::vector<page_t> pages(6, portrait());
  // Page 0 is on show and its neighbour's size is unknown, so auto mode cannot tell whether a turn
  // goes one page or two. Turns are then counted: two forward give 2, and one back takes one off
  // again.
  pages[1] = unknown_size();
  run.build(pages, 0);
  run.view()->to_next_async();
  run.view()->to_next_async();
  EXPECT_EQ(run.view()->pending_turns, 2);
  EXPECT_EQ(run.view()->page, 0);
  run.view()->to_prev_async();
  EXPECT_EQ(run.view()->pending_turns, 1);
  EXPECT_EQ(run.view()->page, 0);

  // The picture arrives: the queued turn runs once its spread can be decided.
  {
    // Sets what a loader would have set, under the lock that guards the items. The message sent
    // next is handled before it returns, so the result can be checked at once: pages 0 and 1 now
    // make a spread and the one queued turn ends on page 2.
    g_t::lock_t l(run.view()->lock);
    run.view()->items[1]->size_known = true;
    run.view()->items[1]->header.biWidth = 600;
    run.view()->items[1]->header.biHeight = 800;
  }
  ::SendMessageW(run.view()->hwnd(), g_t::WM_VIEWER_LOADED, 0, 0);
  EXPECT_EQ(run.view()->pending_turns, 0);
  EXPECT_EQ(run.view()->page, 2);

  for (int mode : {page_mode_single, page_mode_spread}) {
    run.options(mode);
    // With the mode fixed, the sizes do not matter and nothing is queued: two turns of one page
    // reach 2, two turns of two pages reach 4.
    run.build(std::vector<page_t>(6, unknown_size()), 0);
    run.view()->to_next_async();
    run.view()->to_next_async();
    EXPECT_EQ(run.view()->pending_turns, 0) << mode_name(mode);
    EXPECT_EQ(run.view()->page, mode == page_mode_single ? 2 : 4) << mode_name(mode);
  }
}

// A 1 x 1 texture for an item, so that its release can be seen.
ID3D11ShaderResourceView* make_texture() {
  // The caller owns the one reference to the returned view, and gets null if the device could not
  // make the texture or the view.
  g_t::dx11_t* dx = g_t::dx11_t::inst();
  D3D11_TEXTURE2D_DESC desc = {};
  desc.Width = desc.Height = 1;
  desc.MipLevels = desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
  const uint32_t pixel = 0;
  // One row holds one pixel of four 8-bit channels, hence a row pitch of 4 bytes.
  D3D11_SUBRESOURCE_DATA data = {&pixel, 4, 4};
  // The pointer drops its reference on return. The shader resource view holds a reference of its
  // own, so the texture lives as long as the view does.
  g_t::com_ptr_t<ID3D11Texture2D> texture;
  dx->dev->CreateTexture2D(&desc, &data, texture.put());
  ID3D11ShaderResourceView* srv = nullptr;
  if (texture) dx->dev->CreateShaderResourceView(texture.get(), nullptr, &srv);
  return srv;
}

// Sets both limits for one scope. The old values are read in the same locked call that writes the
// new ones, and the destructor puts them back, as the configuration is shared by all panes.
struct keep_settings_t {
  keep_settings_t(int preload, int tex) {
    g_t::config_params_t::inst()->with_lock([&](g_t::config_params_t& c) {
      saved_preload = c.viewer_preload;
      saved_tex = c.viewer_tex;
      c.viewer_preload = preload;
      c.viewer_tex = tex;
    });
  }
  ~keep_settings_t() {
    g_t::config_params_t::inst()->with_lock([&](g_t::config_params_t& c) {
      c.viewer_preload = saved_preload;
      c.viewer_tex = saved_tex;
    });
  }
  int saved_preload = 10, saved_tex = 2;
};

TEST(viewer_pages, pictures_and_textures_are_kept_only_in_windows_around_the_page) {
  pages_run_t run;
  run.options(page_mode_single);
  // The windows are inclusive and cut at the ends of the 30 pages. Preload 10 at page 15 keeps
  // pixels of 6 to 20, nine before and five after; at page 0 only 0 to 5 remain. Preload 1 still
  // keeps the next page. Textures reach further forward than back: four at page 15 are 14 to 17.
  struct {
    int preload, tex, page;
    int pixels_first, pixels_last, textures_first, textures_last;
  } cases[] = {
      {10, 2, 15, 6, 20, 15, 16},  // the defaults
      {10, 0, 15, 6, 20, 15, 16},  // fewer than two textures count as two
      {10, 3, 15, 6, 20, 15, 17},
      {4, 4, 15, 12, 17, 14, 17},
      {1, 2, 15, 15, 16, 15, 16},
      {10, 2, 0, 0, 5, 0, 1},
      {10, 2, 29, 20, 29, 29, 29},
  };
  for (const auto& c : cases) {
    keep_settings_t settings(c.preload, c.tex);
    run.build(std::vector<page_t>(30, portrait()), 0);
    {
      g_t::lock_t l(run.view()->lock);
      for (g_t::viewer_view_t::item_t* item : run.view()->items) {
        // Each item gets pixels, a texture and the loading mark, so whatever is gone after the
        // page is set was dropped by that call.
        item->pixels = g_t::memory_mapped_file_t::inst().alloc(64);
        item->texture = make_texture();
        item->being_loaded = true;
      }
    }
    run.view()->set_page(c.page, false, false);
    EXPECT_EQ(run.view()->page, c.page);
    // The search for pictures to load starts over from the new page, so the nearest ones come
    // first.
    EXPECT_EQ(run.view()->search_centre, c.page);
    EXPECT_EQ(run.view()->search_step, 0);
    for (int i = 0; i < run.n(); ++i) {
      const g_t::viewer_view_t::item_t* item = run.view()->items[i];
      const bool pixels = c.pixels_first <= i && i <= c.pixels_last;
      const bool texture = c.textures_first <= i && i <= c.textures_last;
      EXPECT_EQ(item->pixels.entry != nullptr, pixels) << "preload " << c.preload << ", page " << c.page << ", item " << i;
      // An item that lost its pixels may be taken by a loader again.
      EXPECT_EQ(item->being_loaded, pixels) << "preload " << c.preload << ", page " << c.page << ", item " << i;
      EXPECT_EQ(item->texture != nullptr, texture) << "tex " << c.tex << ", page " << c.page << ", item " << i;
    }
  }
}

TEST(viewer_pages, set_page_out_of_range_only_repaints_and_minus_one_stands_for_the_first_page) {
  pages_run_t run;
  run.options(page_mode_single);
  run.build(std::vector<page_t>(5, portrait()), 3);
  // 5 is one past the last page and -2 is just below -1, the one negative value that is accepted.
  for (int page : {5, -2, 99}) {
    run.view()->set_page(page, false, false);
    EXPECT_EQ(run.view()->page, 3) << page;
  }
  run.view()->set_page(-1, false, false);
  EXPECT_EQ(run.view()->page, 0);

  run.build({}, 0);
  // An empty list has no valid index, so the field is written directly to give the following calls
  // a known start.
  run.view()->page = 0;
  run.view()->set_page(-1, false, false);
  EXPECT_EQ(run.view()->page, 0);
  run.view()->to_next_async();
  EXPECT_EQ(run.view()->walk_asked, 1) << "an empty list walks on";
}

TEST(viewer_pages, wide_pictures_divide_into_halves_with_one_more_track_bar_position) {
  pages_run_t run;
  run.options(page_mode_single, false, false, true);
  // An odd width gives the extra column to the second half: 5 becomes 2 and 3. A ratio of 4 to 3
  // is too narrow to divide, while 900 x 600 in the next test is wide enough. For unknown and
  // failed pictures the builder sets no width, so the 1024 is what a new item starts with.
  struct {
    const char* what;
    page_t picture;
    bool divide_on;
    std::vector<int> widths;
  } cases[] = {
      {"5 x 3", {5, 3}, true, {2, 3, 600}},
      {"4 x 3 is too narrow", {4, 3}, true, {4, 600}},
      {"a square", {6, 6}, true, {6, 600}},
      {"a portrait", {3, 5}, true, {3, 600}},
      {"an unknown size", unknown_size(), true, {1024, 600}},
      {"a failed load", failed_load(), true, {1024, 600}},
      {"the option off", {5, 3}, false, {5, 600}},
  };
  for (const auto& c : cases) {
    run.options(page_mode_single, false, false, c.divide_on);
    run.build({c.picture, portrait()}, 0);
    run.view()->is_two_pages(0);  // the decision divides the page first
    run.view()->div_item(0);      // a second call changes nothing
    std::vector<int> widths;
    for (auto* item : run.view()->items) widths.push_back(item->header.biWidth);
    EXPECT_EQ(widths, c.widths) << c.what;
    // The track bar counts the items of the list, so a divided picture adds one position: 3 for
    // the two pictures here.
    EXPECT_EQ(run.pane->tool->trackbar->size, static_cast<int>(c.widths.size())) << c.what;
    if (c.widths.size() == 3) {
      const auto* first = run.view()->items[0];
      const auto* second = run.view()->items[1];
      EXPECT_TRUE(first->divided && !first->second_half);
      EXPECT_TRUE(second->second_half && second->size_known && !second->divided);
      EXPECT_EQ(second->header.biHeight, 3);
      EXPECT_EQ(second->page_number, first->page_number) << "both halves carry one page number";
      EXPECT_STREQ(second->path.path.c_str(), first->path.path.c_str());
      // The second half starts without pixels of its own, although its size is already known from
      // the first half.
      EXPECT_EQ(second->pixels.entry, nullptr);
    }
  }
}

TEST(viewer_pages, switching_dividing_off_joins_the_halves_and_keeps_the_page_on_show) {
  pages_run_t run;
  // Joining takes out one item for each divided picture before the page. Page 4, the second half
  // of the second wide picture, becomes 2, and so does its first half at 3. The last portrait
  // moves from 5 to 3.
  struct {
    int page_before;  // in [portrait, wide 1a, wide 1b, wide 2a, wide 2b, portrait]
    int page_after;   // in [portrait, wide 1, wide 2, portrait]
  } cases[] = {{4, 2}, {3, 2}, {2, 1}, {5, 3}, {0, 0}};
  for (const auto& c : cases) {
    run.options(page_mode_single, false, false, true);
    run.build({portrait(), {900, 600}, {1000, 500}, portrait()}, 0);
    run.view()->div_item(1);
    // The first division put a new item at 2, so the second wide picture has moved from 2 to 3.
    run.view()->div_item(3);
    ASSERT_EQ(run.n(), 6);
    run.view()->set_page(c.page_before, false, false);
    ::SendMessageW(run.pane->hwnd(), WM_COMMAND, g_t::v_div_page, 0);
    EXPECT_FALSE(run.view()->is_div_page());
    ASSERT_EQ(run.n(), 4);
    EXPECT_EQ(run.view()->page, c.page_after) << "from " << c.page_before;
    // The first half had been cut to half the width, so joining must bring back the full 900.
    EXPECT_EQ(run.view()->items[1]->header.biWidth, 900);
    EXPECT_EQ(run.view()->items[2]->header.biWidth, 1000);
    EXPECT_FALSE(run.view()->items[2]->divided);
    EXPECT_EQ(run.pane->tool->trackbar->size, 4);
  }
  // The option is stored in the shared configuration and would otherwise carry over to the tests
  // that follow.
  g_t::config_params_t::inst()->with_lock([](g_t::config_params_t& c) { c.viewer_div_page = 0; });
}

TEST(viewer_screenfuls, a_part_divides_into_equal_overlapping_steps_row_by_row) {
  // The numbers agree with 3000 / 1000 + 1 = 4 steps of 3000 / 4 + 1 = 751 across, and 2000 / 700
  // + 1 = 3 steps of 2000 / 3 + 1 = 667 down. Each step is shorter than the view, so neighbouring
  // screenfuls overlap.
  g_t::screenful_division_t d = g_t::divide_screenfuls(3000, 2000, 1000, 700);
  EXPECT_EQ(d.nx, 4);
  EXPECT_EQ(d.sx, 751);
  EXPECT_EQ(d.ny, 3);
  EXPECT_EQ(d.sy, 667);

  g_t::screenful_part_t part;
  part.pw = 3000;
  part.ph = 2000;
  // The last positions are limited to the part's size less the view: 1502 + 751 would be 2253 and
  // becomes 2000, and 667 + 667 would be 1334 and becomes 1300. The call that finishes returns
  // true and is not recorded, so the start and these eleven make 4 x 3 positions.
  std::vector<std::pair<int, int>> forward;
  while (!g_t::step_screenful_forward(part, d, 1000, 700)) forward.push_back({part.u, part.v});
  const std::vector<std::pair<int, int>> expected = {{751, 0},   {1502, 0},   {2000, 0},  {0, 667},   {751, 667},
                                                     {1502, 667}, {2000, 667}, {0, 1300}, {751, 1300}, {1502, 1300},
                                                     {2000, 1300}};
  EXPECT_EQ(forward, expected);
  EXPECT_EQ(part.u, 3000) << "finished: the start of what follows";
  EXPECT_EQ(part.v, 0);

  part.u = 0;
  part.v = 667;
  EXPECT_FALSE(g_t::step_screenful_backward(part, d, 1000, 700));
  EXPECT_EQ(part.u, 2000) << "back to the end of the row above";
  EXPECT_EQ(part.v, 0);
  part.u = 0;
  part.v = 0;
  EXPECT_TRUE(g_t::step_screenful_backward(part, d, 1000, 700));
  // One view width before the part's left edge, on its last row at 2000 - 700 = 1300, which is
  // where a preceding part of the same height ends.
  EXPECT_EQ(part.u, -1000) << "finished: the end of what precedes";
  EXPECT_EQ(part.v, 1300);
}

// The view as the drawing leaves it after the first frame of a page: placed, at 100 percent.
void first_frame(pages_run_t& run, int target_x, int target_y = 0) {
  // The zoom is set first, so the offsets written after it are the ones that count. Stopping the
  // timer lets a test see whether a later step armed it.
  run.zoom(100);
  run.view()->offset_initialised = true;
  run.view()->target_x = target_x;
  run.view()->target_y = target_y;
  run.view()->timer->kill_timer();
}

TEST(viewer_screenfuls, steps_follow_the_reading_direction_and_turn_at_the_page_end) {
  pages_run_t run(1000, 700);
  for (bool rtl : {false, true}) {
    run.options(page_mode_single, rtl);
    run.build({{3000, 700}, portrait()}, 0);
    // Reading start: the left edge at the view's left, or the right edge at the view's right.
    first_frame(run, rtl ? -2000 : 0);
    // The offset is the picture's left edge in the view. Left to right it falls by 751 until 1000
    // - 3000 = -2000, where a full step would give -2253. Right to left it rises from -2000 by the
    // same steps and stops at 0, not at 253.
    const std::vector<int> expected = rtl ? std::vector<int>{-1249, -498, 0} : std::vector<int>{-751, -1502, -2000};
    std::vector<int> xs;
    for (int i = 0; i < 3; ++i) {
      run.view()->to_next_div_async();
      xs.push_back(run.view()->target_x);
      EXPECT_TRUE(run.view()->timer->armed) << "the step is animated";
    }
    EXPECT_EQ(xs, expected) << (rtl ? "right to left" : "left to right");
    EXPECT_EQ(run.view()->page, 0);
    // The offset is already at its limit, so a fourth step cannot move the picture and goes on to
    // the next page.
    run.view()->to_next_div_async();
    EXPECT_EQ(run.view()->page, 1) << "the row and page end turn the page";

    // Back over the first page from its reading end.
    run.view()->set_page(0, true, false);
    first_frame(run, rtl ? 0 : -2000);
    run.view()->to_prev_div_async();
    EXPECT_EQ(run.view()->target_x, rtl ? -751 : -1249) << (rtl ? "right to left" : "left to right");
    // The screen directions: left is forward in right-to-left reading.
    run.view()->to_left_div_async();
    // Left to right, going left is a step back: -1249 + 751 = -498. Right to left it is a step
    // forward: -751 + 751 = 0. In both cases the picture itself moves right.
    EXPECT_EQ(run.view()->target_x, rtl ? 0 : -498);
    run.view()->to_right_div_async();
    EXPECT_EQ(run.view()->target_x, rtl ? -751 : -1249);
  }
  run.view()->timer->kill_timer();
}

TEST(viewer_screenfuls, a_spread_is_read_page_by_page_in_reading_order) {
  pages_run_t run(1000, 700);
  for (bool rtl : {false, true}) {
    run.options(page_mode_spread, rtl);
    run.build({{1500, 700}, {1200, 700}, portrait(), portrait()}, 0);
    // The first page at its reading start: left edge at 0, or its right edge at the view's right.
    first_frame(run, rtl ? 1000 - 2700 : 0);
    run.view()->to_next_div_async();
    // A step stops at the end of the page being read, not of the spread. Left to right, the 1500
    // wide page allows 1500 - 1000 = 500. Right to left, the first page lies to the right of the
    // 1200 wide one, so its left edge reaches the view's left at -1200.
    EXPECT_EQ(run.view()->target_x, rtl ? -1700 + 500 : -500);
    EXPECT_FALSE(run.view()->second_page);
    run.view()->to_next_div_async();
    EXPECT_TRUE(run.view()->second_page) << "the first page finished";
    // The second page at its reading start: the left page's right edge at the view's right in
    // right-to-left reading, the right page's left edge at 0 otherwise.
    EXPECT_EQ(run.view()->target_x, rtl ? 1000 - 1200 : -1500);
    run.view()->to_next_div_async();
    // The end of the whole spread: its right edge at the view's right, 1000 - 2700 = -1700, or its
    // left edge at 0 when reading right to left.
    EXPECT_EQ(run.view()->target_x, rtl ? 0 : -1700);
    EXPECT_EQ(run.view()->page, 0);
    run.view()->to_next_div_async();
    EXPECT_EQ(run.view()->page, 2) << "the spread finished";

    // Back from the second page's start returns to the first page's reading end.
    run.view()->set_page(0, false, false);
    first_frame(run, rtl ? -200 : -1500);
    // Setting the page starts at the first page of the spread, so the second one is marked by hand
    // to match the offset.
    run.view()->second_page = true;
    run.view()->to_prev_div_async();
    EXPECT_FALSE(run.view()->second_page);
    EXPECT_EQ(run.view()->target_x, rtl ? -1200 : -500);
    EXPECT_EQ(run.view()->page, 0);
  }
  run.view()->timer->kill_timer();
}

TEST(viewer_screenfuls, the_later_half_of_a_wide_spread_is_beyond_the_spine_of_unequal_pages) {
  pages_run_t run(1000, 700);
  // At 100 % the spread is 1800 pixels wide; the offsets put the spine left or right of the view's
  // middle. Reading right to left the next page is on the left, so the spine follows its width.
  struct {
    bool rtl;
    int current_w, next_w;
    double offset;
    bool later;
  } cases[] = {
      {false, 1200, 600, -100, false},  // spine at 1100
      {false, 1200, 600, -800, true},   // spine at 400
      {false, 600, 1200, 0, false},     // spine at 600
      {false, 600, 1200, -300, true},   // spine at 300
      {true, 1200, 600, -300, false},   // spine at 300: mostly the current (right) page
      {true, 1200, 600, 0, true},       // spine at 600
      {true, 600, 1200, -500, true},    // spine at 700
      {true, 600, 1200, -800, false},   // spine at 400
  };
  for (const auto& c : cases) {
    run.options(page_mode_spread, c.rtl);
    run.build({{c.current_w, 700}, {c.next_w, 700}}, 0);
    run.zoom(100);
    {
      // The update is called with the view's lock held, and the fields it works on are set under
      // the same lock.
      g_t::lock_t hold(run.view()->lock);
      // The flag starts as the opposite of the expected value, so the check passes only if the
      // update wrote it.
      run.view()->second_page = !c.later;
      // The spine is at the left page's width plus the offset, and the view's middle is at 500.
      // Left to right, 1200 - 800 = 400 leaves most of the view to the second page. Right to left,
      // 600 - 300 = 300 leaves most of it to the current one.
      run.view()->offset_x = c.offset;
      run.view()->update_is_next_div();
    }
    EXPECT_EQ(run.view()->second_page, c.later)
        << (c.rtl ? "right to left, " : "left to right, ") << c.current_w << " + " << c.next_w << " at " << c.offset;
  }
  run.view()->timer->kill_timer();
}

TEST(viewer_screenfuls, whole_spreads_turn_when_a_step_cannot_be_taken) {
  pages_run_t run;
  struct {
    const char* what;
    int w, h;
    bool key_repeat, initialised;
    int zoom;
  } cases[] = {
      {"a key held down", 1000, 700, true, true, 100},
      {"before the first frame", 1000, 700, false, false, 100},
      {"a fitted display", 1000, 700, false, true, -1},
      {"a view 20 pixels wide", 20, 700, false, true, 100},
      {"a view 20 pixels high", 1000, 20, false, true, 100},
      {"the spread fits the view", 1000, 700, false, true, 25},
  };
  for (const auto& c : cases) {
    run.place_view(c.w, c.h);
    run.options(page_mode_spread);
    // A spread is 3000 x 900 at 100 percent, too large for any of the views. At 25 percent it is
    // 750 x 225 and fits into 1000 x 700, so there is nothing to step through.
    run.build({{1500, 900}, {1500, 900}, {1500, 900}, {1500, 900}}, 0);
    auto as_the_case_says = [&] {
      // This also marks the display as initialised and sets 100 percent, so the values of the case
      // must be set after it. The whole state is set again before the step back, because the turn
      // forward changes it.
      first_frame(run, 0);
      run.view()->offset_initialised = c.initialised;
      run.zoom(c.zoom);
      run.host.key_repeat = c.key_repeat;
    };
    as_the_case_says();
    run.view()->to_next_div_async();
    EXPECT_EQ(run.view()->page, 2) << c.what;
    as_the_case_says();
    run.view()->to_prev_div_async();
    EXPECT_EQ(run.view()->page, 0) << c.what;
    run.host.key_repeat = false;
  }
}

TEST(viewer_status_bar, each_path_stands_on_the_side_its_page_is_drawn) {
  pages_run_t run;
  g_t::statusbar_t* bar = run.pane->statusbar.get();
  ::SetWindowPos(bar->hwnd(), nullptr, 0, 0, 601, 20, SWP_NOZORDER | SWP_NOACTIVATE);
  // The bar is 601 pixels wide, so halves of 300 and 301 show that the odd pixel goes to the right
  // part. In full screen the halves come from the view's 1200 pixels instead, 600 each.
  struct {
    const char* what;
    int mode;
    bool rtl;
    int layout;
    std::vector<std::wstring> texts;
    std::vector<int> widths;
  } cases[] = {
      {"a spread left to right", page_mode_spread, false, 0, {pages_run_t::page_path(2), pages_run_t::page_path(3)}, {300, 301}},
      {"a spread right to left", page_mode_spread, true, 0, {pages_run_t::page_path(3), pages_run_t::page_path(2)}, {300, 301}},
      {"one page", page_mode_single, false, 0, {pages_run_t::page_path(2)}, {601, 0}},
      {"full screen takes the view's width", page_mode_spread, false, 1, {pages_run_t::page_path(2), pages_run_t::page_path(3)}, {600, 600}},
  };
  for (const auto& c : cases) {
    run.options(c.mode, c.rtl);
    run.host.layout = c.layout;
    run.build(std::vector<page_t>(5, portrait()), 2);
    run.view()->update_status_bar();
    // There are two parts even for one page; the second then has width 0, and its text is not
    // compared.
    ASSERT_EQ(bar->panes.size(), 2u);
    for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(bar->panes[i].text, c.texts[i]) << c.what << ", part " << i;
    EXPECT_EQ(bar->panes[0].width, c.widths[0]) << c.what;
    EXPECT_EQ(bar->panes[1].width, c.widths[1]) << c.what;
  }
  run.host.layout = 0;
}

TEST(viewer_file_lists, a_path_prefix_ends_at_a_backslash) {
  // Letters match regardless of case. "C:\bo" fails on "C:\book" because the next character is
  // neither a backslash nor the end, while "C:\" already ends in one. An empty prefix matches any
  // text.
  struct {
    const wchar_t *prefix, *text;
    bool expected;
  } cases[] = {
      {L"C:\\book", L"C:\\book", true},       {L"c:\\BOOK", L"C:\\book\\001.png", true},
      {L"C:\\bo", L"C:\\book", false},        {L"C:\\a", L"C:\\ab\\001.png", false},
      {L"C:\\", L"C:\\book", true},           {L"", L"C:\\book", true},
      {L"C:\\book\\001.png", L"C:\\book", false},
  };
  for (const auto& c : cases) EXPECT_EQ(g_t::is_path_prefix(c.prefix, c.text), c.expected) << c.prefix << " / " << c.text;
}

// A file list of the test: a message-only window that keeps the selections posted to it.
struct fake_file_list_t {
  fake_file_list_t() {
    window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~fake_file_list_t() { ::DestroyWindow(window); }
  std::vector<int> selections() {
    std::vector<int> out;
    MSG msg;
    // Takes only the selection messages of this window and removes them, so a second call returns
    // just what was posted since the first. Nothing dispatches them before that.
    while (::PeekMessageW(&msg, window, g_t::WM_FILELIST_SELECT_ITEM, g_t::WM_FILELIST_SELECT_ITEM, PM_REMOVE))
      out.push_back(static_cast<int>(msg.wParam));
    return out;
  }
  HWND window;
  std::wstring folder;
  std::vector<std::wstring> items;
};

TEST(viewer_file_lists, the_file_list_of_the_viewers_folder_or_above_selects_the_shown_page) {
  pages_run_t run;
  run.options(page_mode_single);
  fake_file_list_t lists[2];  // of windows 0 (in use) and 1 (a spare, never told)
  g_t::view_links_t& links = g_t::view_links_t::inst();
  // The list of windows belongs to an object shared by the whole program, so the old function is
  // kept and put back at the end.
  auto saved_windows = links.main_windows;
  links.main_windows = [] {
    return std::vector<g_t::main_window_entry_t>{{0, g_t::window_in_use}, {1, g_t::window_spare}};
  };
  g_t::file_list_link_t::current = [&lists](g_t::file_list_link_t* out) {
    // The callback is asked about one window at a time, and g_wid tells which. The pointers it
    // gives out lead into that list's strings, so the strings may not change while the link is in
    // use.
    fake_file_list_t& list = lists[g_wid];
    out->view = list.window;
    out->folder = list.folder.c_str();
    out->count = static_cast<int>(list.items.size());
    out->item_path = [&list](int i) { return list.items[i].c_str(); };
    return true;
  };
  // The item is the page itself when the list shows the viewer's folder, or else the item on the
  // way to it. For C:\books\vol1 in C:\books that is "vol1", neither "vol" nor "vol1x". A list of
  // C:\books\vol is not above the viewer's folder and gets no selection.
  struct {
    const char* what;
    const wchar_t* viewer_folder;
    const wchar_t* page;
    const wchar_t* list_folder;
    std::vector<std::wstring> items;
    std::vector<int> selected;
  } cases[] = {
      {"the viewer's own folder", L"C:\\book", L"C:\\book\\001.png", L"C:\\book",
       {L"C:\\book\\000.png", L"C:\\book\\001.png"}, {1}},
      {"a folder above: the folder's item", L"C:\\books\\vol1", L"C:\\books\\vol1\\001.png", L"C:\\books",
       {L"C:\\books\\vol", L"C:\\books\\vol1", L"C:\\books\\vol1x"}, {1}},
      {"an archive's parent: the archive", L"C:\\books\\a.zip", L"C:\\books\\a.zip\\001.png", L"C:\\Books",
       {L"C:\\books\\a", L"C:\\books\\a.zip"}, {1}},
      {"a folder whose name only starts alike", L"C:\\books\\vol1", L"C:\\books\\vol1\\001.png", L"C:\\books\\vol",
       {L"C:\\books\\vol1"}, {}},
      {"another folder", L"C:\\book", L"C:\\book\\001.png", L"D:\\book", {L"C:\\book\\001.png"}, {}},
      {"no item matches", L"C:\\book", L"C:\\book\\001.png", L"C:\\", {L"C:\\other"}, {}},
  };
  for (const auto& c : cases) {
    run.build({portrait(), portrait()}, 0);
    for (auto& list : lists) {
      list.folder = c.list_folder;
      list.items = c.items;
      // Building the list has already set page 0, which may have posted a selection; it is thrown
      // away so that only the next page change counts.
      list.selections();
    }
    {
      g_t::lock_t l(run.view()->lock);
      run.view()->folder.path = c.viewer_folder;
      run.view()->items[1]->path.path = c.page;
    }
    run.view()->set_page(1, false, false);
    EXPECT_EQ(lists[0].selections(), c.selected) << c.what;
    EXPECT_TRUE(lists[1].selections().empty()) << c.what;
  }
  // The callback refers to the lists of this test, so it must be removed before they are
  // destroyed.
  g_t::file_list_link_t::current = nullptr;
  links.main_windows = saved_windows;
}

}  // namespace
