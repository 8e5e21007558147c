// The viewer pane's small decisions on their own: the strip's rows, the page label and zoom texts, the
// page tooltip's format from a language file, the view's place during a resize, the click shortcuts
// and the real-path test.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "viewer/pane/strip_layout.h"
#include "viewer/pane/viewer_frame_math.h"
#include "viewer/pane/viewer_texts.h"

namespace {

// The five bar widths come from the caller. The zoom slider is fixed at 100, the page label at 200
// and a row at 32, and the sums and tops expected below rest on these.
g_t::strip_widths_t bars(int w1, int w2, int w3, int w4, int w5) {
  g_t::strip_widths_t w;
  w.bar[0] = w1, w.bar[1] = w2, w.bar[2] = w3, w.bar[3] = w4, w.bar[4] = w5;
  w.zoom = 100, w.page = 200, w.row = 32;
  return w;
}

TEST(viewer_strip_layout, groups_wrap_one_by_one_and_the_first_row_never_breaks) {
  const g_t::strip_widths_t w = bars(96, 105, 73, 41, 300);
  // The label's 200 follows the first bar, and 141 is the zoom slider's 100 plus the fourth bar's
  // 41. The last 100 is the least room the page slider accepts, so 1015 fits in one row and 1014
  // does not. At 500 the rows hold 96 + 200 + 105 + 73 = 474, then 141 + 300 = 441, then the page
  // slider alone, since 541 is too wide.
  struct case_t {
    int width;
    int rows;
  } cases[] = {{2000, 1}, {96 + 200 + 105 + 73 + 141 + 300 + 100, 1}, {96 + 200 + 105 + 73 + 141 + 300 + 99, 2},
               {500, 3}, {399, 4}, {200, 5}, {50, 5}, {1, 5}};
  for (const case_t& c : cases) {
    const g_t::strip_places_t p = g_t::place_strip(w, c.width);
    EXPECT_EQ(p.rows, c.rows) << "width " << c.width;
    EXPECT_EQ(p.bar[0].top, 0);
    EXPECT_EQ(p.bar[1].top, 0) << "the second bar stays beside the label at width " << c.width;
    EXPECT_EQ(p.bar[1].left, 96 + 200);
    EXPECT_EQ(p.bar[3].left, p.zoom.right) << "the zoom slider and the fourth bar move together";
    EXPECT_EQ(p.pages.right, c.width) << "the page slider takes the rest of its row";
    // The page slider is the last group placed, so its bottom edge is also the height of the whole
    // strip.
    EXPECT_EQ(p.pages.bottom, c.rows * 32);
  }
  // Five rows: every group after the first row starts its own.
  const g_t::strip_places_t narrow = g_t::place_strip(w, 200);
  EXPECT_EQ(narrow.bar[2].top, 32);
  EXPECT_EQ(narrow.zoom.top, 64);
  EXPECT_EQ(narrow.bar[4].top, 96);
  EXPECT_EQ(narrow.pages.top, 128);
  EXPECT_EQ(narrow.pages.left, 0);
}

TEST(viewer_texts, the_page_label_reads_the_pages_on_show_in_reading_order) {
  // Pages count from 0 here and from 1 in the text. For t, 1 means two pages, 0 one page and -1
  // not decided yet.
  auto in = [](int page, int count, int t, bool rtl) {
    g_t::strip_label_in_t i;
    i.page = page, i.count = count, i.two_pages = t, i.right_to_left = rtl;
    if (page < count) i.first = g_t::page_label(page, false);
    // On the last page, index 19 of 20, there is no second text, and the spread then reads as a
    // single page.
    if (page + 1 < count) i.second = g_t::page_label(page + 1, false);
    i.total = count ? std::to_wstring(count) : L"";
    return i;
  };
  g_t::strip_label_in_t queued = in(4, 20, 1, false), back = queued, waiting_one = in(4, 20, 0, false),
                        undecided = in(4, 20, -1, true), empty = in(0, 0, 0, false);
  // Queued turns take the place of the page numbers and the total, with a sign for the direction.
  queued.pending_turns = 3;
  back.pending_turns = -2;
  waiting_one.wait_shown = true;
  struct case_t {
    const char* label;
    g_t::strip_label_in_t in;
    const wchar_t* text;
  } cases[] = {
      {"left to right spread", in(4, 20, 1, false), L"5・6 / 20"},
      {"right to left spread", in(4, 20, 1, true), L"6・5 / 20"},
      {"a single page", in(4, 20, 0, true), L"5 / 20"},
      {"the last page of a spread mode", in(19, 20, 1, false), L"20 / 20"},
      {"three turns queued", queued, L"wait: +3"},
      {"two turns back queued", back, L"wait: -2"},
      {"waiting on one page", waiting_one, L"wait: 5"},
      {"undecided spread, right to left", undecided, L"wait: 6・5"},
      {"no pictures: no total", empty, L" / "},
  };
  for (const case_t& c : cases) EXPECT_EQ(g_t::strip_label(c.in), c.text) << c.label;
  EXPECT_EQ(g_t::page_label(6, true), L"7(2)");
}

TEST(viewer_texts, zoom_tooltips_have_a_space_and_menu_rows_have_none) {
  EXPECT_EQ(g_t::zoom_tip_text(L"画像の", false, 3), L"画像の 100%");
  EXPECT_EQ(g_t::zoom_tip_text(L"ウィンドウの", true, 3), L"ウィンドウの 100%");
  EXPECT_EQ(g_t::zoom_tip_text(L"ウィンドウの", true, 9), L"ウィンドウの 300%");
  // Levels count from 0, so the nine image levels end at 8, while the window zoom still has a
  // level 9 at 300%.
  EXPECT_EQ(g_t::zoom_tip_text(L"画像の", false, 9), L"") << "image zoom has nine levels";
  EXPECT_EQ(g_t::zoom_menu_text(L"画像の", 800), L"画像の800%");
}

TEST(viewer_texts, a_page_tooltip_uses_a_translation_only_when_it_is_a_one_text_format) {
  // The key is itself the format to fall back on, so a refused translation still yields a full
  // tooltip. A translation passes with exactly one plain %s, and %% may stand beside it. With a %d
  // or a second %s a printf-style call would misread its arguments.
  const wchar_t* key = L"%s ページ";
  struct case_t {
    const wchar_t* translation;
    const wchar_t* text;
  } cases[] = {
      {L"%s ページ", L"7(2) ページ"},
      {L"page %s", L"page 7(2)"},
      {L"100%% of %s", L"100% of 7(2)"},
      {L"page %d", L"7(2) ページ"},
      {L"%s of %s", L"7(2) ページ"},
      {L"page %n%s", L"7(2) ページ"},
      {L"page %ls", L"7(2) ページ"},
      {L"page", L"7(2) ページ"},
      {L"page %s %", L"7(2) ページ"},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::page_tip_text(c.translation, key, L"7(2)"), c.text) << std::wstring(c.translation).size();
}

TEST(viewer_frame_math, during_a_resize_the_view_keeps_its_ratio_centred_in_the_area) {
  const double ratio = 800.0 / 600.0;
  // 500 high at 4:3 gives 666.67 wide, cut to 666, and the 334 left over are halved to a left edge
  // of 167.
  RECT wide = g_t::keep_ratio_rect(0, 70, 1000, 500, ratio);
  EXPECT_EQ(wide.right - wide.left, 666);
  EXPECT_EQ(wide.bottom - wide.top, 500);
  EXPECT_EQ(wide.left, 167);
  EXPECT_EQ(wide.top, 70);
  // Here the width is the limit: 1000 / (4 / 3) = 750 high, which leaves 75 above and below.
  RECT tall = g_t::keep_ratio_rect(0, 70, 1000, 900, ratio);
  EXPECT_EQ(tall.right - tall.left, 1000);
  EXPECT_EQ(tall.bottom - tall.top, 750);
  EXPECT_EQ(tall.top, 70 + 75);
  RECT unknown = g_t::keep_ratio_rect(0, 70, 1000, 500, 0);
  EXPECT_EQ(unknown.right, 1000) << "no measured size yet: the whole area";
}

TEST(viewer_frame_math, the_view_keeps_its_own_left_and_right_clicks_inside_its_client_area) {
  auto at = [](bool visible, bool in_pane, bool on_view, bool in_rect) {
    g_t::click_place_t p;
    p.pane_visible = visible, p.in_pane = in_pane, p.on_view = on_view, p.in_view_rect = in_rect;
    return p;
  };
  struct case_t {
    const char* label;
    g_t::click_place_t place;
    UINT message;
    bool accepted;
  } cases[] = {
      {"right click in the view", at(true, true, true, true), WM_RBUTTONDOWN, false},
      {"left release in the view", at(true, true, true, true), WM_LBUTTONUP, false},
      {"right click on the address bar or the strip", at(true, true, false, true), WM_RBUTTONUP, false},
      {"wheel over the view", at(true, true, true, true), WM_MOUSEWHEEL, true},
      {"middle button in the view", at(true, true, true, true), WM_MBUTTONDOWN, true},
      {"double click in the view", at(true, true, true, true), WM_LBUTTONDBLCLK, true},
      {"right click beside the view's client area", at(true, true, true, false), WM_RBUTTONDOWN, true},
      {"outside the pane", at(true, false, false, false), WM_RBUTTONDOWN, true},
      {"pane hidden", at(false, true, true, true), WM_RBUTTONDOWN, true},
  };
  // Inside a visible pane a left or right click is refused unless it landed on the view but
  // outside its client area. The wheel, the middle button and a double click pass even over the
  // view.
  for (const case_t& c : cases) EXPECT_EQ(g_t::click_shortcut_answer(c.place, c.message), c.accepted) << c.label;
}

TEST(viewer_frame_math, a_page_has_a_real_path_elsewhere_when_it_stands_for_another_item) {
  struct case_t {
    const char* label;
    int kind;
    bool assigned;
    uint32_t attributes;
    const wchar_t* text;
    bool elsewhere;
  } cases[] = {
      {"a plain file", 0, false, 0, L"C:\\book\\001.png", false},
      {"inside a shortcut's folder", 0, false, 0, L"C:\\x.lnk\\001.png", true},
      {"a file named like a shortcut", 0, false, 0, L"C:\\book\\x.lnk", false},
      {"a shortcut", 0, false, SFGAO_LINK, L"C:\\book\\x.lnk", true},
      {"a search result", 3, false, 0, L"<Everything>\\q\\001.png", true},
      {"a saved search itself", 2, false, 0, L"<Everything>\\q", false},
      {"a playlist entry with a target", 0, true, 0, L"<Playlist>\\a", true},
  };
  // A .lnk name counts when it is a folder within the path; as the last name it needs the
  // SFGAO_LINK attribute to count.
  for (const case_t& c : cases)
    EXPECT_EQ(g_t::has_real_path_elsewhere(c.kind, c.assigned, c.attributes, c.text), c.elsewhere) << c.label;
}

}  // namespace
