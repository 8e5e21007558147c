// The file-list column header: settings checked on reading, fitting the columns into the width, moving
// and resizing columns with the mouse, DPI scaling, the sort cycle of clicks, and the report-mode cells
// and scroll bars the view takes from the columns, and the header's picture (saved as
// "filelist_column_test.bmp" beside the tests).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/app_name.h"
#include "core/settings/config_params.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/view/filelist_item.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/ui_test_support.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t::test {
namespace {

using header_t = filelist_column_window_t;

// Sets the column settings of the process's settings object to their defaults and restores them.
struct column_settings_t {
  // The order matters: indexes 0 to 5 are column orders, 6 to 10 widths and 11 to 15 enable flags,
  // and the constructor picks each default by these ranges. The name column has an order but no
  // width or enable key.
  static constexpr int config_values_t::*keys[] = {
      &config_values_t::filelist_col_name_order,   &config_values_t::filelist_col_type_order,
      &config_values_t::filelist_col_folder_order, &config_values_t::filelist_col_create_order,
      &config_values_t::filelist_col_write_order,  &config_values_t::filelist_col_size_order,
      &config_values_t::filelist_col_type_width,   &config_values_t::filelist_col_folder_width,
      &config_values_t::filelist_col_create_width, &config_values_t::filelist_col_write_width,
      &config_values_t::filelist_col_size_width,   &config_values_t::filelist_col_type_enable,
      &config_values_t::filelist_col_folder_enable, &config_values_t::filelist_col_create_enable,
      &config_values_t::filelist_col_write_enable, &config_values_t::filelist_col_size_enable};
  // The settings object is shared by the whole process, so a test's changes would reach later
  // tests without the restore in the destructor.
  config_params_t* cp = config_params_t::inst();
  int saved[std::size(keys)];
  column_settings_t() {
    for (size_t i = 0; i < std::size(keys); ++i) {
      saved[i] = cp->*keys[i];
      // Orders become 0 to 5 in column order, widths 100 and enable flags 1; for example index 2
      // (folder order) gets 2 and index 6 (type width) gets 100.
      cp->*keys[i] = i < 6 ? static_cast<int>(i) : i < 11 ? 100 : 1;
    }
  }
  ~column_settings_t() {
    for (size_t i = 0; i < std::size(keys); ++i) cp->*keys[i] = saved[i];
  }
};

// Joins a pane in report mode to default column settings and plays mouse input into its header. At
// 800 pixels, with the folder column hidden, four columns of 100 leave 400 for the name.
struct header_run_t {
  header_run_t() {
    header()->reinit();
    run.view()->set_mode(filelist_view_t::report_mode);
    // The view asks the header for the sort column and direction through this callback. It
    // captures this object's address, so the object must not be copied or moved while the view can
    // call it.
    run.view()->get_sort_state = [this](int* c, bool* a) { header()->get_sort_state(c, a); };
    run.place_view(800, 300);
  }
  header_t* header() const { return run.pane->column_window.get(); }
  // Sent rather than posted: the header has handled the message when the call returns, so a test
  // can check the result at once. Coordinates are the header's client coordinates.
  void press(int x, int y) { ::SendMessageW(header()->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
  void move(int x, int y) { ::SendMessageW(header()->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); }
  void release(int x, int y) { ::SendMessageW(header()->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  // A point inside column `index`, `at` pixels from its left edge (negative: from its right edge).
  POINT in(int index, int at) const {
    RECT rc;
    header()->get_rect(index, &rc);
    // The right edge is exclusive, so -1 is the last pixel inside. For a column from 0 to 400, 30
    // gives x = 30 and -10 gives x = 390.
    return {at >= 0 ? rc.left + at : rc.right + at, 5};
  }

  // Declared before `run` so that the defaults are in place when the pane is built, and the saved
  // values come back after the pane is gone.
  column_settings_t settings;
  filelist_run_t run;
};

TEST(filelist_column, orders_that_are_no_permutation_give_the_defaults_and_widths_are_raised) {
  header_run_t h;
  h.settings.cp->filelist_col_type_order = 2;  // twice 2, no 1
  h.settings.cp->filelist_col_size_width = 3;
  h.header()->reinit();
  // Type and folder both claim place 2, so the whole set of orders is dropped, not just the
  // duplicate.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h.header()->items[i].order, i);
  EXPECT_EQ(h.header()->get_idx(1), 1);
  // The stored width of 3 is below the minimum of 16 and is raised to it.
  EXPECT_EQ(h.header()->items[5].width, 16);
}

TEST(filelist_column, a_narrow_header_shrinks_the_folder_column_first_then_the_widest_and_keeps_the_widths) {
  header_run_t h;
  header_t* hd = h.header();
  // `width` is the wanted width and `pixel_width` the fitted one; fitting may change the second
  // but must leave the first, so that a wider header can give the columns their room back.
  hd->items[2].width = 150;
  hd->items[4].width = 150;
  hd->is_folder_ = true;  // a saved search: the folder column applies
  hd->folder_wanted = true;
  h.run.place_view(620, 300);
  RECT rc;
  ::GetClientRect(hd->hwnd(), &rc);
  // name 100 (its minimum); type, created, size 100; folder and written 150: 700 before fitting
  const int excess = 700 - rc.right;
  // Above 50, the folder column's spare 50 pixels are not enough and a second column must shrink.
  // Below 100, that second column still ends wider than 100.
  ASSERT_GT(excess, 50);
  ASSERT_LT(excess, 100);
  hd->update_name_width();
  EXPECT_EQ(hd->items[0].pixel_width, 100);
  EXPECT_EQ(hd->items[2].pixel_width, 100) << "the folder column gives way first, down to the minimum name width";
  // The written column, the widest one left, takes the remainder: with a client width of 620 the
  // excess is 80, the folder column gives 50 and this one 30, ending at 120.
  EXPECT_EQ(hd->items[4].pixel_width, 150 - (excess - 50));
  EXPECT_EQ(hd->items[1].pixel_width, 100);
  EXPECT_EQ(hd->items[2].width, 150);
  EXPECT_EQ(hd->items[4].width, 150);
}

TEST(filelist_column, a_column_dropped_on_the_right_half_of_the_name_becomes_second_and_on_itself_nothing_moves) {
  header_run_t h;
  header_t* hd = h.header();
  // Takes hold of the written column 30 pixels from its left edge, clear of the resize edges, and
  // aims at the right half of the name, which means the place after it.
  POINT from = h.in(4, 30), to = h.in(0, -10);
  h.press(from.x, from.y);
  h.move(from.x, from.y + 40);  // past the drag threshold
  h.move(to.x, to.y);
  h.release(to.x, to.y);
  EXPECT_EQ(hd->items[4].order, 1);
  // Type moves from place 1 to 2 to make room, while size lay behind both the old and the new
  // place and keeps 5.
  EXPECT_EQ(hd->items[1].order, 2);
  EXPECT_EQ(hd->items[5].order, 5);
  EXPECT_EQ(h.settings.cp->filelist_col_write_order, 1);

  // The columns have moved, so the points are looked up again.
  from = h.in(4, 30);
  POINT own_right = h.in(4, -10);
  h.press(from.x, from.y);
  h.move(from.x + 20, from.y + 40);
  h.move(own_right.x, own_right.y);
  h.release(own_right.x, own_right.y);
  EXPECT_EQ(hd->items[4].order, 1);
  EXPECT_EQ(hd->items[1].order, 2);
}

TEST(filelist_column, edges_stop_at_16_and_at_144_dpi_widths_scale_both_ways) {
  header_run_t h;
  header_t* hd = h.header();
  // Two pixels inside the right edge is close enough to grab the edge, so the press resizes the
  // column instead of dragging it.
  POINT edge = h.in(1, -2);
  h.press(edge.x, edge.y);
  h.move(edge.x - 500, edge.y);
  h.release(edge.x - 500, edge.y);
  // The pointer went 500 pixels left of a column 100 wide; the width stops at 16 instead of going
  // negative.
  EXPECT_EQ(hd->items[1].pixel_width, 16);
  EXPECT_EQ(hd->items[1].width, 16);

  hd->change_dpi(144);
  // 144 DPI is one and a half times 96, so a width of 100 takes 150 pixels.
  EXPECT_EQ(hd->items[3].pixel_width, 150);
  edge = h.in(3, -2);
  h.press(edge.x, edge.y);
  h.move(edge.x + 150, edge.y);
  h.release(edge.x + 150, edge.y);
  EXPECT_EQ(hd->items[3].pixel_width, 300);
  // Dragging 150 pixels makes 300 on screen, which is stored as 300 * 96 / 144 = 200. The settings
  // get this DPI-independent width too.
  EXPECT_EQ(hd->items[3].width, 200);
  EXPECT_EQ(h.settings.cp->filelist_col_create_width, 200);
}

TEST(filelist_column, clicks_on_the_size_column_cycle_ascending_descending_unsorted) {
  header_run_t h;
  header_t* hd = h.header();
  // The fourth click shows that the cycle starts over: after unsorted (1034) comes ascending
  // (1045) again.
  const int want[] = {1045, 1046, 1034, 1045};
  for (int command : want) {
    POINT p = h.in(5, 40);
    h.press(p.x, p.y);
    h.release(p.x, p.y);
    EXPECT_EQ(hd->get_sort_mode(), command);
  }
  POINT name = h.in(0, 40);
  h.press(name.x, name.y);
  h.release(name.x, name.y);
  EXPECT_EQ(hd->get_sort_mode(), 1035) << "another column starts ascending";
  int column = 0;
  bool ascending = false;
  hd->get_sort_state(&column, &ascending);
  EXPECT_EQ(column, 0);
  EXPECT_TRUE(ascending);
}


// ---- The view's report mode on the header's columns

TEST(filelist_column, report_hits_name_every_detail_cell_where_the_header_places_it) {
  header_run_t h;
  header_t* hd = h.header();
  filelist_view_t* v = h.run.view();
  hd->is_folder_ = hd->folder_wanted = true;  // a saved search: the folder column shows
  hd->update_name_width();
  std::vector<item_t*> items = {make_item(L"a"), make_item(L"b")};
  // A fixed name width puts the end of the name's hit area at P + L + 50, so the cases at +10 and
  // +60 fall on either side of it.
  for (item_t* it : items) it->name_width = 50;
  h.run.list(items);
  // 800 wide: name 300, then type, folder, created, written and size 100 each.
  const int R = v->get_item_height(), L = v->line_height, P = v->spacing;
  struct case_t {
    int x, y;
    filelist_view_t::hit_t hit;
    int index;
  } cases[] = {
      {2, 1, filelist_view_t::hit_picture, 0},
      {P + L + 10, 1, filelist_view_t::hit_name, 0},
      {P + L + 60, 1, filelist_view_t::hit_none, -1},  // beside the name
      {350, R + 1, filelist_view_t::hit_type, 1},
      {450, 1, filelist_view_t::hit_folder, 0},
      {550, 1, filelist_view_t::hit_created, 0},
      {650, 1, filelist_view_t::hit_written, 0},
      {799, 1, filelist_view_t::hit_size, 0},
      {750, 2 * R + 1, filelist_view_t::hit_none, -1},  // past the last item
  };
  for (const case_t& c : cases) {
    // A value no case expects, so that a miss has to write -1 itself instead of leaving the index
    // alone.
    int index = 99;
    EXPECT_EQ(v->hit_test(c.x, c.y, &index), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
  }
  // Cells follow the display order: size moved to second place, type to the end.
  hd->items[5].order = 1;
  // Type and size swap places, so x = 350, in the second column, is now size and x = 750, in the
  // last, is type.
  hd->items[1].order = 5;
  int index = -1;
  EXPECT_EQ(v->hit_test(350, 1, &index), filelist_view_t::hit_size);
  EXPECT_EQ(v->hit_test(750, 1, &index), filelist_view_t::hit_type);
  // Created covered 500 to 600; with it hidden, written moves up into that range.
  hd->items[3].shown = false;
  EXPECT_EQ(v->hit_test(550, 1, &index), filelist_view_t::hit_written) << "a hidden column gives way";
}

// Four columns of 100 and the name's minimum of 100 need 500 pixels, so a width of 450 calls for
// the horizontal bar, which in turn costs a row of height and calls for the vertical one.
TEST(filelist_column, report_bars_show_both_when_each_needs_the_others_room_and_scroll_to_the_right_end) {
  header_run_t h;
  header_t* hd = h.header();
  filelist_view_t* v = h.run.view();
  scrollbar_t *vb = h.run.pane->v_scroll.get(), *hb = h.run.pane->h_scroll.get();
  const int R = v->get_item_height(), rows = 10;
  // As many rows as fit without a horizontal bar, in a view 50 pixels narrower than the columns.
  h.run.place_view(450, rows * R);
  std::vector<item_t*> items;
  for (int i = 0; i < rows; ++i) items.push_back(make_item(L"item " + std::to_wstring(i)));
  h.run.list(items);
  EXPECT_TRUE(hb->visible);
  EXPECT_TRUE(vb->visible) << "the horizontal bar takes the room of the last row";
  // The size counts scroll positions: if 9 of the 10 rows fit whole, there are 2. At least one row
  // counts as fitting, even in a view lower than a row.
  EXPECT_EQ(vb->size, rows - std::max(1, v->client_height / R) + 1);
  int columns = 0;
  for (const header_t::item_t& it : hd->items)
    if (it.shown) columns += it.pixel_width;
  const int over = columns - v->list_item_width, step = hd->scroll_step;
  ASSERT_GT(over, 0);
  // The overhang is rounded up to whole steps, plus one for position 0: an overhang of 60 with a
  // step of 25 would give 3 + 1 = 4 positions.
  EXPECT_EQ(hb->size, (over + step - 1) / step + 1);
  hb->set_pos(hb->size - 1);
  RECT last;
  hd->get_rect(5, &last);
  // Rounding up can scroll a little past the end, so the right edge may lie left of the view's
  // edge but not beyond it.
  EXPECT_LE(last.right, v->list_item_width) << "the last position shows the right end of the last column";
  int index = -1;
  EXPECT_EQ(v->hit_test(last.right - 1, 1, &index), filelist_view_t::hit_size);

  h.run.place_view(900, (rows + 1) * R);
  EXPECT_FALSE(hb->visible);
  EXPECT_FALSE(vb->visible);
}


TEST(filelist_column, a_sorted_information_column_shows_both_progress_bars_until_the_information_is_complete) {
  header_run_t h;
  header_t* hd = h.header();
  filelist_view_t* v = h.run.view();
  std::vector<item_t*> items;
  for (int i = 0; i < 10; ++i) items.push_back(make_item(L"item " + std::to_wstring(i)));
  h.run.list(items);
  // Of ten items, six have fast information and three have all of it, so the bars should reach 60
  // and 30 percent of the size column.
  v->fast_info_count = 6;  // as the information loaders count
  v->info_count = 3;
  hd->set_sort(1045);
  // Paints at once and reads the header's back buffer, not the screen, so windows lying over the
  // header don't matter.
  auto paint = [hd] {
    ::InvalidateRect(hd->hwnd(), nullptr, FALSE);
    ::SendMessageW(hd->hwnd(), WM_PAINT, 0, 0);
    RECT rc;
    ::GetClientRect(hd->hwnd(), &rc);
    return capture_dc(hd->back_dc.dc.get(), rc.right, rc.bottom);
  };
  capture_t shot = paint();
  shot.save_bmp(get_module_dir() + L"filelist_column_test.bmp");
  RECT size, type;
  hd->get_rect(5, &size);
  hd->get_rect(1, &type);
  const int w = size.right - size.left, y = 1;  // above the names and the sort mark
  // The type column is not sorted by and has no bars, so it gives the plain background colour to
  // compare with.
  const uint32_t back = shot.at((type.left + type.right) / 2, y);
  // The samples at 15, 45 and 80 percent lie below 30, between 30 and 60, and above 60: one for
  // each state.
  const uint32_t done = shot.at(size.left + w * 15 / 100, y), fast = shot.at(size.left + w * 45 / 100, y),
                 rest = shot.at(size.left + w * 80 / 100, y);
  EXPECT_EQ(rest, back) << "the part still loading";
  EXPECT_NE(done, back) << "items with their information";
  EXPECT_NE(fast, back) << "items with their fast information";
  EXPECT_NE(fast, done);

  v->info_count = v->fast_info_count = 10;
  shot = paint();
  EXPECT_EQ(shot.at(size.left + w * 15 / 100, y), back);
  // KillTimer succeeds just when the timer exists, so a failure here shows that the header had
  // already stopped it.
  EXPECT_FALSE(::KillTimer(hd->hwnd(), 1)) << "complete information stops the progress timer";
}


TEST(filelist_column, the_folder_column_shows_only_where_many_folders_are_listed_and_leaving_resets_the_sort) {
  header_run_t h;
  header_t* hd = h.header();
  filelist_view_t* v = h.run.view();
  h.settings.cp->filelist_col_folder_enable = 1;
  hd->reinit();
  struct case_t {
    const char* label;
    int kind;
    bool playlist_entry, assigned;
    bool folder_column;
  } cases[] = {
      {"a plain folder", 0, false, false, false},
      {"a saved search", 2, false, false, true},
      {"the search root", 1, false, false, false},
      {"a playlist entry assigned to a saved search", 2, true, true, true},
      {"a playlist entry without a target", 2, true, false, false},
  };
  for (const case_t& c : cases) {
    // A fresh path lets go of the previous case's playlist entry and resets the kind.
    v->path = path_t();
    if (c.playlist_entry) {
      pl_item_t* node = new pl_item_t();
      node->is_path_assign = c.assigned ? 1 : 0;
      // For a playlist entry the kind is that of its target, kept in the node, and it counts once
      // the entry is assigned. The last case has kind 2 but no assignment, so the column stays
      // hidden.
      node->path.kind = c.kind;
      v->path.is_pl_item = 1;
      v->path.pl_item = node;  // takes the node's reference
    } else {
      v->path.kind = c.kind;
    }
    EXPECT_EQ(hd->update_is_folder_(), c.folder_column) << c.label;
    // The decision reaches the column's `shown` flag with this call, so it has to come before the
    // check below.
    hd->update_name_width();
    EXPECT_EQ(hd->items[2].shown, c.folder_column) << c.label;
  }
  v->path = path_t();

  // Sorted by the folder column in a saved search, then a plain folder: back to listing order.
  v->path.kind = 2;
  hd->update_is_folder_();
  hd->update_name_width();
  hd->set_sort(1039);
  v->path.kind = 0;
  hd->update_is_folder_();
  hd->update_name_width();
  // A sort by a column that is no longer shown is dropped: 1039 falls back to 1034, unsorted.
  EXPECT_EQ(hd->get_sort_mode(), 1034);
  h.settings.cp->filelist_col_folder_enable = 0;
  v->path.kind = 2;
  // Reads the changed setting into the header; the path is a saved search again, so the setting
  // alone keeps the column hidden.
  hd->reinit();
  hd->update_is_folder_();
  hd->update_name_width();
  EXPECT_FALSE(hd->items[2].shown) << "not wanted in the settings";
}


TEST(filelist_column, the_menu_shows_and_hides_columns_and_keeps_the_folder_wish_in_the_settings) {
  header_run_t h;
  header_t* hd = h.header();
  HWND pane = h.run.pane->hwnd();
  ::SendMessageW(pane, WM_COMMAND, 1075, 0);
  EXPECT_FALSE(hd->items[4].shown);
  EXPECT_EQ(hd->menu->get_item(1075)->state, 0);
  EXPECT_EQ(h.settings.cp->filelist_col_write_enable, 0);
  // Type, created and size keep 100 each, which leaves 500 for the name.
  EXPECT_EQ(hd->items[0].pixel_width, 800 - 3 * 100) << "the name column takes the room";
  ::SendMessageW(pane, WM_COMMAND, 1075, 0);
  EXPECT_TRUE(hd->items[4].shown);
  EXPECT_EQ(hd->menu->get_item(1075)->state, 1);
  EXPECT_EQ(h.settings.cp->filelist_col_write_enable, 1);

  // Outside a saved search the folder column stays hidden; the entry keeps the wish for where it applies.
  ::SendMessageW(pane, WM_COMMAND, 1073, 0);
  EXPECT_FALSE(hd->folder_wanted);
  EXPECT_FALSE(hd->items[2].shown);
  EXPECT_EQ(h.settings.cp->filelist_col_folder_enable, 0);
  EXPECT_EQ(hd->menu->get_item(1073)->state, 0);

  ::SendMessageW(hd->hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(10, 5));
  EXPECT_TRUE(::IsWindowVisible(hd->menu->hwnd()));
  hd->menu->hide();
}


TEST(filelist_column, a_hovered_column_glows_until_the_pointer_leaves_the_columns) {
  header_run_t h;
  header_t* hd = h.header();
  POINT p = h.in(3, 20);
  ::SendMessageW(hd->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  ASSERT_NE(hd->highlight, nullptr);
  RECT column;
  // The header gives client coordinates and GetWindowRect gives screen ones, so the column is
  // mapped to the screen before the two are compared.
  hd->get_rect(3, &column);
  ::MapWindowPoints(hd->hwnd(), nullptr, reinterpret_cast<POINT*>(&column), 2);
  RECT glow;
  ::GetWindowRect(hd->highlight->hwnd(), &glow);
  // The glow is a window of its own that reaches past the column on both sides.
  EXPECT_LT(glow.left, column.left);
  EXPECT_GT(glow.right, column.right);
  p = h.in(4, 20);
  ::SendMessageW(hd->hwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  ASSERT_NE(hd->highlight, nullptr);
  ::SendMessageW(hd->hwnd(), WM_MOUSELEAVE, 0, 0);
  // Moving on to another column keeps a glow window, while leaving the header removes it.
  EXPECT_EQ(hd->highlight, nullptr);
}

}  // namespace
}  // namespace g_t::test
