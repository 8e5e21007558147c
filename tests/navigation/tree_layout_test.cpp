// The folder tree's rows on generated folders: the hit test, the scroll bars of a narrowing, names that
// do not fit, and the desktop with the current chain sticking to the top edge (with a screenshot).
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <commoncontrols.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "tests/navigation/tree_support.h"
#include "tests/support/ui_test_support.h"

namespace {

using item_t = g_t::tree_view_t::item_t;
using hit_t = g_t::tree_view_t::hit_t;

// Checks how the folder tree lays its items out in pixels: what lies under a point, when scroll
// bars come, when a name is cut, which rows stick to the top and how an icon box is marked. The
// tests make folders in the fixture's sandbox, set the current one with show() and then read the
// view's own fields. Sizes and scroll positions are set through the frame before the rows and
// flags are read. The icon test has the row painter draw into a memory bitmap instead.
class tree_layout : public g_t::test::tree_test_t {};

TEST_F(tree_layout, hit_test_names_the_part_under_a_point) {
  show(make_dirs(L"hits\\a\\b"));
  // The rows are the desktop, the parent "a" and the current "b" at levels 0, 1 and 2; the points
  // below rely on "b" being row 2.
  ASSERT_EQ(view->disp_list.size(), 3u);
  RECT rc;
  ::GetClientRect(view->hwnd(), &rc);
  const int h = view->get_item_height(), w = rc.right;
  const int tx = 2 * view->indent;  // the current row is at level 2
  const int y = 2 * h + h / 2;
  // The ranges are half-open: with an indent of 16 and a box of 12, the triangle covers x 32 to 43
  // and the label starts at 44.
  struct case_t {
    const char* what;
    int x, y;
    hit_t hit;
    int row;
  } cases[] = {
      {"1 px left of the triangle", tx - 1, y, g_t::tree_view_t::hit_none, -1},
      {"the triangle's first pixel", tx, y, g_t::tree_view_t::hit_triangle, 2},
      {"the triangle's last pixel", tx + view->box_width - 1, y, g_t::tree_view_t::hit_triangle, 2},
      {"right of the triangle", tx + view->box_width, y, g_t::tree_view_t::hit_label, 2},
      {"the pin column's first pixel", w - view->pin_width, y, g_t::tree_view_t::hit_pin, 2},
      {"the pin column's last pixel", w - 1, y, g_t::tree_view_t::hit_pin, 2},
      {"below the rows", 40, 3 * h + 1, g_t::tree_view_t::hit_below, -1},
      {"outside the window", -1, y, g_t::tree_view_t::hit_none, -1},
  };
  for (const case_t& c : cases) {
    // No case expects 99, so a miss that leaves the row unwritten fails as well.
    int row = 99;
    EXPECT_EQ(view->hit_test(c.x, c.y, &row), c.hit) << c.what;
    EXPECT_EQ(row, c.row) << c.what;
  }
}

TEST_F(tree_layout, a_narrowing_that_brings_the_horizontal_bar_brings_the_vertical_one_in_the_same_pass) {
  show(make_dirs(L"bars\\a_folder_with_a_long_enough_name"));
  const int count = static_cast<int>(view->flat_list.size());
  const int t = frame->v_scrollbar->calc_size();
  // All rows fit the full height, but not the height less the horizontal bar.
  const int h = count * view->get_item_height() + t - 1;
  // With 5 rows of 20 px and a 16 px bar, h is 115: the rows need 100 and fit, but above a
  // horizontal bar only 99 are left.
  size_frame(400, h);
  EXPECT_FALSE(frame->v_scrollbar->visible);
  EXPECT_FALSE(frame->h_scrollbar->visible);

  size_frame(80, h);
  EXPECT_TRUE(frame->h_scrollbar->visible);
  EXPECT_TRUE(frame->v_scrollbar->visible);
  RECT view_rc;
  ::GetClientRect(view->hwnd(), &view_rc);
  EXPECT_EQ(view_rc.right, 80 - t);
  EXPECT_EQ(view_rc.bottom, h - t);
}

TEST_F(tree_layout, a_name_that_does_not_fit_is_marked_truncated) {
  show(make_dirs(L"names\\a_rather_long_folder_name_for_one_row"));
  item_t* item = view->get_current();
  ASSERT_TRUE(item);
  const int name_x = item->level * view->indent + view->box_width + view->pin_width;
  struct case_t {
    const char* what;
    int space;
    int truncated;
  } cases[] = {
      {"room for the whole name", item->name_width_bold + 10, 0},
      {"half the name", item->name_width_bold / 2, 1},
      {"narrower than the dots", 4, 1},
  };
  for (const case_t& c : cases) {
    size_frame(name_x + c.space, 300);
    ::InvalidateRect(view->hwnd(), nullptr, FALSE);
    ::UpdateWindow(view->hwnd());
    // UpdateWindow returns after the paint, so the flag is read for a row already drawn at the new
    // width.
    EXPECT_EQ(item->is_truncated, c.truncated) << c.what;
  }
}

TEST_F(tree_layout, scrolled_down_the_desktop_and_the_current_chain_stick_to_the_top) {
  const std::wstring many = make_dirs(L"many");
  for (int i = 0; i < 60; ++i) make_dirs(L"many\\folder_" + std::to_wstring(100 + i));
  show(many + L"\\folder_105");
  ASSERT_TRUE(open(many));
  size_frame(300, 300);
  item_t* parent = view->find(text_of(many).c_str());
  item_t* current = view->get_current();
  ASSERT_TRUE(parent && current);

  // Ten rows past the current one, so a plain list would have scrolled it, its parent and the
  // desktop out of view.
  frame->v_scrollbar->set_pos(current->flat_index + 10);
  ASSERT_GE(view->disp_list.size(), 6u);
  EXPECT_EQ(view->disp_list[0], view->desktop);
  EXPECT_EQ(view->disp_list[1], parent);
  EXPECT_EQ(view->disp_list[2], current);
  // Rows 0 to 2 are the stuck chain, so 3 is both their count and the index of the first ordinary
  // row.
  EXPECT_EQ(view->first_fixed_row, 3);

  ::InvalidateRect(view->hwnd(), nullptr, FALSE);
  ::UpdateWindow(view->hwnd());
  g_t::test::capture_t shot = g_t::test::capture_window(view->hwnd());
  EXPECT_TRUE(shot.save_bmp(g_t::get_module_dir() + L"tree_sticky_rows.bmp"));
  // Sticky rows have the special background; ordinary rows the black one (right edge, free of text).
  const int x = shot.width - view->pin_width / 2, h = view->get_item_height();
  EXPECT_NE(shot.at(x, 1 * h + 2), 0u);
  EXPECT_EQ(shot.at(x, 4 * h + 2), 0u);

  // Scrolled back, they are ordinary rows again.
  frame->v_scrollbar->set_pos(0);
  EXPECT_EQ(view->first_fixed_row, 0);
  EXPECT_EQ(view->disp_list[1]->flat_index, 1);
}

// The pixels of a row's icon box, drawn over black by the row painter.
std::vector<COLORREF> icon_box(g_t::tree_view_t* view, item_t* item) {
  const int h = view->get_item_height(), w = 400;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  // Made from the screen's context: a new memory context holds a monochrome bitmap, and one made
  // to match it would lose the colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT rect = {0, 0, w, h};
  ::FillRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  view->draw_item_dc(dc, rect, item, 0, false);
  // The box is a square of the text height, centred in the column after the triangle and in the
  // row: a 20 px row with 16 px text puts its top at 2.
  const int x = item->level * view->indent + view->box_width + (view->pin_width - view->text_height) / 2;
  const int y = (h - view->text_height) / 2;
  std::vector<COLORREF> pixels;
  for (int dy = 0; dy < view->text_height; ++dy)
    for (int dx = 0; dx < view->text_height; ++dx) pixels.push_back(::GetPixel(dc, x + dx, y + dy));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return pixels;
}

TEST_F(tree_layout, a_shortcut_and_an_overlay_mark_the_icon_box_for_own_icons_and_list_images_alike) {
  show(make_dirs(L"marks\\a"));
  item_t* item = view->disp_list.back();
  // The loaders write the icon fields under the program-wide section: held, the row stays as set here.
  g_t::lock_t hold(g_t::cs_t::inst());
  int base_index = -1;
  ASSERT_TRUE(g_t::test::prepare_icon_marks(view->img_list, &base_index));
  // LoadIconW gives a shared icon that must not be destroyed; the copy belongs to this test, which
  // destroys it after the item has its saved icon back.
  HICON own = ::CopyIcon(::LoadIconW(nullptr, IDI_QUESTION));
  const HICON saved_icon = item->icon;
  const int saved_index = item->icon_index;
  const uint32_t saved_attributes = item->path.attributes;
  const int saved_overlay = item->overlay_index;
  constexpr uint32_t link = SFGAO_LINK;
  for (HICON icon : {static_cast<HICON>(nullptr), own}) {
    item->icon = icon;
    item->icon_index = base_index;
    const char* kind = icon ? "own icon" : "list image";
    item->overlay_index = -1;
    item->path.attributes = saved_attributes & ~link;
    const std::vector<COLORREF> plain = icon_box(view, item);
    // A blank box would make the comparisons below meaningless, so the unmarked icon must first
    // differ from the black ground.
    EXPECT_NE(plain, std::vector<COLORREF>(plain.size(), 0)) << kind << ": nothing drawn";
    item->path.attributes |= link;
    EXPECT_NE(icon_box(view, item), plain) << kind << ": shortcut";
    // The link mark goes before the overlay is set, so the next difference comes from the overlay
    // alone.
    item->path.attributes &= ~link;
    item->overlay_index = 5;
    EXPECT_NE(icon_box(view, item), plain) << kind << ": overlay";
  }
  item->icon = saved_icon;
  item->icon_index = saved_index;
  item->path.attributes = saved_attributes;
  item->overlay_index = saved_overlay;
  ::DestroyIcon(own);
}

}  // namespace
