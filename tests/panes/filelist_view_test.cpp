// The file-list view in its pane: item holds, setters and metrics, geometry and hit tests in the three
// modes, selection, sorting, the memory budget, the status texts and the drop source.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <string>
#include <vector>

#include "core/settings/config_params.h"
#include "panes/filelist/input/filelist_drop_source.h"
#include "tests/panes/filelist_view_support.h"
#include "tests/support/present_spy.h"
#include "tests/support/ui_test_support.h"
#include "ui/dnd/data_object.h"
#include "ui/widgets/controls/scrollbar.h"

namespace g_t::test {
namespace {

using view_t = filelist_view_t;

// Names run from "item 0" upwards, matching the index each item has in listing order.
std::vector<item_t*> named_items(int n) {
  std::vector<item_t*> items;
  for (int i = 0; i < n; ++i) items.push_back(make_item(L"item " + std::to_wstring(i)));
  return items;
}

// ---- Items and their holds

TEST(filelist_item, a_held_item_survives_reset_and_the_view_until_its_holder_lets_go) {
  // A mapping of the test's own, so its section counts only the two blocks taken here. It is
  // declared first and so outlives the run.
  memory_mapped_file_t sections;
  item_t* held = make_item(L"held");
  held->thumb = sections.alloc(4096);
  item_t* other = make_item(L"other");
  other->thumb = sections.alloc(4096);
  // Kept apart from the items, because the count is still read after they are gone. It starts at
  // 2, one for each block.
  auto* section = held->thumb.entry;
  ASSERT_EQ(section, other->thumb.entry);
  {
    filelist_run_t run;
    run.list({held, other});
    held->add_use();  // a loader takes it
    // The view lets go of both items. The other one had no further holder, so it goes with its
    // block and the count falls from 2 to 1.
    run.view()->reset();
    EXPECT_EQ(section->count, 1) << "the unheld item is gone, the held one stays";
    EXPECT_STREQ(held->path.disp_name.c_str(), L"held");
    // A new list after the reset checks that the view no longer touches the held item, neither
    // while listing nor when it is destroyed at the end of this block.
    run.list({make_item(L"again")});
  }
  EXPECT_EQ(section->count, 1) << "the view's destruction leaves the held item";
  // This is the last hold: the item is destroyed here and must not be used afterwards.
  held->release();
  EXPECT_EQ(section->count, 0);
}

TEST(filelist_item, create_gives_null_for_a_virtual_shell_item) {
  init_com();
  ITEMIDLIST* computer = nullptr;
  // The computer folder exists only in the shell and has no file system path, so there is nothing
  // for an item to stand for. The ID list belongs to the caller and is freed below.
  ASSERT_EQ(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
  path_t parent;
  EXPECT_EQ(item_t::create(computer, &parent), nullptr);
  ::CoTaskMemFree(computer);
}

// ---- Presentation

// The path Windows takes, forced under Wine: the swap chain presents into the view window itself.
TEST(filelist_view_present, the_windows_path_makes_resizes_and_presents_a_swap_chain_of_the_view_window) {
  EXPECT_EQ(view_present_path, present_path_t::gdi_copy) << "the program's own choice under Wine";
  // Declared before the run, so it is there when the view makes its swap chain and is still there
  // when the view ends.
  present_spy_t spy;
  filelist_run_t run;
  run.list({make_item(L"a.txt"), make_item(L"b.txt")});
  // The run starts at 600 x 400, so these two calls are real changes of size, each making the
  // buffers smaller.
  run.place_view(500, 300);
  run.place_view(320, 200);
  ::RedrawWindow(run.view()->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  spy.expect_whole_path(run.view()->hwnd());
}

// ---- Setters and metrics

TEST(filelist_view_setters, each_setter_leaves_the_mode_size_and_count_it_should) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(named_items(5));
  const int line = v->line_height;
  struct {
    const char* what;
    void (*act)(view_t*);
    view_t::mode_t mode;
    // A size of 0 is not checked, because with a count set the size depends on the view's width.
    int size;  // -1: the line height
    int count;
  } cases[] = {
      {"list mode takes the line height", [](view_t* v) { v->set_mode(view_t::list_mode); }, view_t::list_mode, -1,
       -1},
      {"a size from list mode goes to icon mode", [](view_t* v) { v->set_thumb_size(128); }, view_t::icon_mode,
       128, -1},
      {"a count keeps itself", [](view_t* v) { v->set_thumb_count(3); }, view_t::icon_mode, 0, 3},
      {"a size clears the count", [](view_t* v) { v->set_thumb_size(96); }, view_t::icon_mode, 96, -1},
      {"report mode", [](view_t* v) { v->set_mode(view_t::report_mode); }, view_t::report_mode, -1, -1},
  };
  // The cases build on each other: each acts on the state the one before it left. The second needs
  // the list mode set by the first, and the fourth the count of 3 set by the third, so do not
  // reorder them.
  for (const auto& c : cases) {
    c.act(v);
    EXPECT_EQ(v->mode, c.mode) << c.what;
    if (c.size != 0) {
      EXPECT_EQ(v->thumb_size, c.size == -1 ? line : c.size) << c.what;
    }
    EXPECT_EQ(v->thumb_count, c.count) << c.what;
  }
}

TEST(filelist_view_setters, the_current_mode_again_writes_nothing) {
  filelist_run_t run;
  view_t* v = run.view();
  v->set_mode(view_t::list_mode);
  // A marker that set_mode would replace if it wrote the setting at all. The change to icon mode
  // below then shows that a real change does write.
  config_params_t::inst()->filelist_mode = 7;
  v->set_mode(view_t::list_mode);
  EXPECT_EQ(config_params_t::inst()->filelist_mode, 7);
  v->set_mode(view_t::icon_mode);
  EXPECT_EQ(config_params_t::inst()->filelist_mode, 0);
}

TEST(filelist_view_setters, a_count_gives_the_width_share_and_a_tiny_view_gives_32) {
  filelist_run_t run;
  view_t* v = run.view();
  run.place_view(600, 500);
  v->set_thumb_count(4);
  // (600 - 16) / 4 - 2 * (4 + 4), the bar's width kept free
  EXPECT_EQ(v->thumb_size, 130);
  // The width, and so the share of 130, is unchanged and the count of 4 is still set; only the low
  // height brings the size down to its floor.
  run.place_view(600, 40);
  EXPECT_EQ(v->thumb_size, 32);
}

TEST(filelist_view_setters, metrics_scale_with_the_dpi_and_a_reset_keeps_them) {
  filelist_run_t run;
  view_t* v = run.view();
  // 144 is one and a half times 96, so a margin of 4 becomes 6 and a column limit of 512 becomes
  // 768.
  v->change_dpi(144);
  EXPECT_EQ(v->margin, 6);  // icon mode
  EXPECT_EQ(v->spacing, 6);
  EXPECT_EQ(v->list_margin, 12);
  EXPECT_EQ(v->report_text_pad, 6);
  // The reset comes between the two groups of checks, so the second group shows that forgetting
  // the items does not also bring back the unscaled metrics.
  v->reset();
  EXPECT_EQ(v->max_column_width, 768);
  EXPECT_EQ(v->column_gap, 6);
  EXPECT_EQ(v->drag_threshold, 24);
  v->change_dpi(96);
  EXPECT_EQ(v->max_column_width, 512);
}

// ---- Geometry and hit tests

TEST(filelist_view_geometry, icon_columns_spread_the_spare_width_unless_a_count_is_set) {
  filelist_run_t run;
  view_t* v = run.view();
  run.set_metrics(view_t::icon_mode, 20, 4, 4);
  v->thumb_size = 64;  // cells 80 wide
  // Three cells take 240 of the 300 pixels, which leaves 60 to spare.
  v->list_item_width = 300;
  EXPECT_EQ(v->get_w_count(), 3);
  // The spare 60 gives each column 20, half on either side: the first starts at 10 and the next
  // ones 80 + 20 = 100 further on.
  v->thumb_count = -1;
  EXPECT_EQ(v->get_icon_xoff(0), 10);
  EXPECT_EQ(v->get_icon_xoff(1), 110);
  EXPECT_EQ(v->get_icon_xoff(2), 210);
  // With a count set the cells stand side by side without extra space, at 0, 80 and 160.
  v->thumb_count = 3;
  EXPECT_EQ(v->get_icon_xoff(0), 0);
  EXPECT_EQ(v->get_icon_xoff(2), 160);
}

TEST(filelist_view_geometry, portrait_rows_are_at_most_twice_the_size_and_with_a_count_fit_the_view) {
  memory_mapped_file_t sections;  // outlives the items
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = named_items(1);
  items[0]->thumb = sections.alloc(4096);
  items[0]->thumb_is_new = 1;
  items[0]->thumb_w = 100;
  // Four times as high as wide: scaled to a width of 100 the picture would be 400 high, so the
  // limit of twice the size, 200, decides.
  items[0]->thumb_h = 400;
  run.list(items);
  run.set_metrics(view_t::icon_mode, 20, 4, 4);
  v->thumb_size = 100;
  v->client_height = 150;
  EXPECT_EQ(v->calc_icon_mode_heights(100, false)[0].target, 200);
  v->thumb_count = 2;
  // Margins, spacing and four lines of 20 take 2 * (4 + 48) = 104 of the 150 pixels, leaving 46
  // for the picture.
  EXPECT_EQ(v->calc_icon_mode_heights(100, false)[0].target, 150 - 2 * (4 + 2 * (4 + 20)));
  EXPECT_EQ(v->calc_icon_mode_heights(40, false)[0].target, 40) << "icons only";
}

TEST(filelist_view_geometry, icon_scroll_positions_stop_when_the_last_row_is_fully_shown) {
  filelist_run_t run;
  view_t* v = run.view();
  v->set_thumb_size(64);
  // A row is the picture, four lines of name and 2 * (4 + 8) = 24 pixels of margins and spacing.
  const int row = 64 + 4 * v->line_height + 2 * (4 + 2 * 4);
  run.place_view(400, row * 5 / 2);  // two and a half rows
  run.list(named_items(4 * 10));      // 400 - 16 wide: 4 columns of 80, 10 rows
  ASSERT_TRUE(run.pane->v_scroll->visible);
  // Of ten rows two are fully shown, so the view can start at rows 0 to 8: nine positions. The
  // half row at the bottom does not count as shown.
  EXPECT_EQ(run.pane->v_scroll->size, 10 + 1 - 2);
  run.list(named_items(8));  // two rows fit
  EXPECT_FALSE(run.pane->v_scroll->visible);
  // One position means that there is nowhere to scroll to.
  EXPECT_EQ(run.pane->v_scroll->size, 1);
}

TEST(filelist_view_geometry, list_columns_are_measured_lazily_and_the_bar_stops_at_the_last) {
  filelist_run_t run;
  view_t* v = run.view();
  v->set_mode(view_t::list_mode);
  const int R = v->get_item_height();
  // The bar takes its height from the view, so that height is added and four whole rows are left
  // once it shows.
  run.place_view(300, R * 4 + run.pane->h_scroll->calc_size());
  std::vector<item_t*> items = named_items(40);
  // Fixed widths make the expected column width independent of the font's measure of the names.
  for (item_t* it : items) it->name_width = 100;
  run.list(items);  // 10 columns of 3P + L + G + 100
  const int width = 3 * v->spacing + v->line_height + v->column_gap + 100;
  ASSERT_TRUE(run.pane->h_scroll->visible);
  int rows = v->list_rows();
  // Rounded up, so that a last column that is only partly filled counts too: 40 items in 4 rows
  // give 10 columns.
  int columns = (40 + rows - 1) / rows;
  v->update_list_mode_columns();
  int shown = v->update_list_mode_columns(0);
  EXPECT_EQ(shown, 300 / width + 1) << "the walk ends with the column that crosses the edge";
  // Zero marks a column whose width is not yet known. Measuring stops at the view's edge, so a
  // long list does not have all its names measured at once.
  EXPECT_EQ(v->list_columns[shown], 0) << "columns beyond are not measured";
  // From the last but one column on only two are left, and both fit, so the walk ends with the
  // list and not at the edge.
  shown = v->update_list_mode_columns(columns - 2);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(run.pane->h_scroll->size, columns - 2 + 1) << "no scrolling past the last column";
}

TEST(filelist_view_geometry, report_rows_show_the_vertical_bar_only_when_they_do_not_fit) {
  filelist_run_t run;
  view_t* v = run.view();
  v->set_mode(view_t::report_mode);
  const int R = v->get_item_height();
  // Exactly ten rows high, so ten items just fit and a comparison that is off by one would show
  // the bar.
  run.place_view(600, R * 10);  // wider than the header's default columns
  run.list(named_items(10));
  EXPECT_FALSE(run.pane->v_scroll->visible);
  run.list(named_items(25));
  EXPECT_TRUE(run.pane->v_scroll->visible);
  EXPECT_FALSE(run.pane->h_scroll->visible);
  // With 10 of 25 rows shown the top row can be 0 to 15, which makes 16 positions.
  EXPECT_EQ(run.pane->v_scroll->size, 25 - 10 + 1);
}

// The icon-mode rows outlive a switch to report mode (they animate the way back); a report item's
// rectangle is still its own row, where a hit finds it.
TEST(filelist_view_geometry, a_report_item_rectangle_is_its_row_after_icon_mode) {
  filelist_run_t run;
  view_t* v = run.view();
  run.place_view(600, 400);
  run.list(named_items(40));
  // Without rows left over from icon mode the test would prove nothing, so their presence is
  // asserted first.
  ASSERT_FALSE(v->icon_heights.empty());
  v->set_mode(view_t::report_mode);
  const int R = v->get_item_height();
  v->show_item(5);
  ASSERT_EQ(run.pane->v_scroll->pos, 5);
  // With row 5 at the top these rows start at 0, R and 7 * R, so both the first row and rows
  // further down are checked.
  for (int i : {5, 6, 12}) {
    const RECT rect = v->get_item_rect(i);
    EXPECT_EQ(rect.top, (i - 5) * R) << i;
    EXPECT_EQ(rect.bottom, rect.top + R) << i;
    EXPECT_EQ(rect.left, 0) << i;
    EXPECT_EQ(rect.right, v->list_item_width) << i;
    int index = -1;
    // The middle of the rectangle is fed back to the hit test, so drawing position and mouse
    // position are held to the same row.
    v->hit_test(1, rect.top + R / 2, &index);
    EXPECT_EQ(index, i);
  }
}

struct hit_case_t {
  int x, y;
  view_t::hit_t hit;
  int index;
};

void expect_hits(view_t* v, const std::vector<hit_case_t>& cases, const char* mode) {
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a hit test that leaves the index unset is
    // noticed; a miss has to write -1.
    int index = 99;
    EXPECT_EQ(v->hit_test(c.x, c.y, &index), c.hit) << mode << " at " << c.x << "," << c.y;
    EXPECT_EQ(index, c.index) << mode << " at " << c.x << "," << c.y;
  }
}

TEST(filelist_view_hits, every_part_in_icon_mode) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = named_items(4);
  // Two lines end the name part at 76 + 2 * 20 = 116 pixels from the row's top, so a click at 130
  // falls into the unused lines below it.
  for (item_t* it : items) it->name_lines = 2;
  run.list(items);
  run.set_metrics(view_t::icon_mode, 20, 4, 4);
  v->thumb_size = 64;
  v->thumb_count = -1;
  v->list_item_width = 300;  // columns at 10, 110, 210
  v->client_height = 400;
  view_t::icon_mode_height_t row;
  row.target = 64;
  row.current = 64;
  // Four items in three columns need two rows. Current and target height are equal, so no
  // animation shifts the parts while they are tested.
  v->icon_heights = {row, row};  // rows 64 + 4 x 20 + 24 = 168 high
  run.pane->v_scroll->pos = 0;
  expect_hits(v,
              {
                  {15, 10, view_t::hit_picture, 0},   // picture: (M, M + 2P + h]
                  {15, 80, view_t::hit_name, 0},      // name: below it, 2 lines
                  {15, 130, view_t::hit_none, -1},    // below the name
                  {12, 10, view_t::hit_none, -1},     // inside the margin
                  {5, 10, view_t::hit_none, -1},      // left of the first column
                  {115, 10, view_t::hit_picture, 1},
                  {15, 178, view_t::hit_picture, 3},  // second row
                  {215, 178, view_t::hit_none, -1},   // past the last item
                  {-1, 10, view_t::hit_outside, -1},
                  {300, 10, view_t::hit_outside, -1},
                  {10, 400, view_t::hit_outside, -1},
              },
              "icon");
}

TEST(filelist_view_hits, every_part_in_list_and_report_modes) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = named_items(6);
  // The first four items fill the first column and the last two the second, whose width follows
  // its own names: 6 + 20 + 4 + 50 = 80 against 6 + 20 + 4 + 30 = 60.
  for (int i = 0; i < 6; ++i) items[i]->name_width = i < 4 ? 50 : 30;
  run.list(items);
  run.set_metrics(view_t::list_mode, 20, 8, 2);  // R = 24
  v->list_item_width = 400;
  v->client_height = 100;  // 4 rows: columns 80 and 60 wide
  v->update_list_mode_columns();
  run.pane->h_scroll->pos = 0;
  // Four rows of 24 end at y = 96, so 97 is below them. At x = 85 and y = 60 the place would be
  // item 4 + 2 = 6, one past the last.
  expect_hits(v,
              {
                  {5, 5, view_t::hit_picture, 0},
                  {30, 30, view_t::hit_name, 1},
                  {78, 5, view_t::hit_none, -1},  // in the column's gap
                  {85, 5, view_t::hit_picture, 4},
                  {85, 60, view_t::hit_none, -1},  // past the last item
                  {150, 5, view_t::hit_none, -1},  // right of the last column
                  {5, 97, view_t::hit_none, -1},   // below the last row
              },
              "list");
  run.set_metrics(view_t::report_mode, 20, 8, 2);
  // High enough for eight rows, so y = 145 lies inside the view but below the six items, which end
  // at 144.
  v->client_height = 200;
  run.pane->v_scroll->pos = 0;
  expect_hits(v,
              {
                  {5, 5, view_t::hit_picture, 0},
                  {30, 30, view_t::hit_name, 1},
                  {80, 30, view_t::hit_none, -1},
                  {5, 24 * 6 + 1, view_t::hit_none, -1},
              },
              "report");
}

// ---- Selection

std::vector<int> selected(view_t* v) {
  std::vector<int> out;
  // Reads the mark on the items themselves and not the view's recorded span, so a span that
  // disagrees with the marks cannot hide an error.
  for (size_t i = 0; i < v->items.size(); ++i)
    if (v->items[i]->selected) out.push_back(static_cast<int>(i));
  return out;
}

TEST(filelist_view_selection, shift_from_an_anchor_above_or_below_selects_the_same_items) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(named_items(10));
  v->select_item(2, false, false, false);
  // The third argument stands for Shift: the range runs from the item picked before it.
  v->select_item(6, false, true, false);
  std::vector<int> down = selected(v);
  // A plain selection drops the old range and makes item 6 the new anchor, so the next range is
  // built upwards.
  v->select_item(6, false, false, false);
  v->select_item(2, false, true, false);
  EXPECT_EQ(selected(v), down);
  EXPECT_EQ(down, (std::vector<int>{2, 3, 4, 5, 6}));
  // A range leaves the anchor in place and moves only the focus, so a further Shift selection
  // would start from 6 again.
  EXPECT_EQ(v->anchor_index, 6);
  EXPECT_EQ(v->focus_index, 2);
  v->unselect_all();
  EXPECT_TRUE(selected(v).empty());
}

TEST(filelist_view_selection, shift_without_an_anchor_selects_from_the_first_and_unselects_whole) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(named_items(6));
  // Nothing was selected in this new list, so there is no anchor and the range begins at item 0.
  v->select_item(3, false, true, false);
  EXPECT_EQ(selected(v), (std::vector<int>{0, 1, 2, 3}));
  // The recorded span has to cover all the marked items from 0 on, not only the one that was
  // picked.
  EXPECT_EQ(v->select_first, 0);
  v->unselect_all();
  EXPECT_TRUE(selected(v).empty());
}

// ---- Sorting

std::vector<std::wstring> names(view_t* v) {
  std::vector<std::wstring> out;
  for (item_t* it : v->items) out.push_back(it->path.disp_name.c_str());
  return out;
}

TEST(filelist_view_sorting, by_name_at_once_by_size_only_when_complete_and_back_to_listing_order) {
  filelist_run_t run;
  view_t* v = run.view();
  // The names have numbers in them on purpose: sorted by characters alone b10 would come before
  // b9, but the expected order puts 9 before 10.
  std::vector<item_t*> items = {make_item(L"b10"), make_item(L"a"), make_item(L"b9")};
  items[0]->size = 1;
  items[1]->size = 3;
  items[2]->size = 2;
  run.list(items);
  v->select_item(1, false, false, false);  // "a"

  run.sort_column = 0;
  v->sort_items();
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"a", L"b9", L"b10"}));
  // The item "a" moved from index 1 to 0, and the focus has to name the same item, not the same
  // place.
  EXPECT_EQ(v->focus_index, 0) << "the focus follows its item";

  run.sort_column = 5;
  run.sort_ascending = false;
  v->sort_items();
  // Sorting by sizes that are partly unknown would give a false order, so the order by name stays
  // until every item has its information.
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"a", L"b9", L"b10"})) << "information not complete";
  for (item_t* it : v->items) it->info_done = 1;
  // The view goes by its own count of finished items, so the test sets that along with the items'
  // flags.
  v->info_count = 3;
  v->sort_items();
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"a", L"b9", L"b10"}));
  // Largest first gives a, b9, b10, the same as the order by name, so the recorded column is what
  // shows that this sort took place.
  EXPECT_EQ(v->sorted_column, 5);

  run.sort_column = 5;
  run.sort_ascending = true;
  v->sort_items();
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"b10", L"b9", L"a"}));
  EXPECT_EQ(v->focus_index, 2);

  run.sort_column = -1;
  v->sort_items();
  // No sort column brings back the order in which the items were listed, so the view must still
  // know it after several sorts.
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"b10", L"a", L"b9"}));
  EXPECT_EQ(v->focus_index, 1);
}

TEST(filelist_view_sorting, the_type_column_ignores_case) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = {make_item(L"x"), make_item(L"y"), make_item(L"z")};
  // Compared by character code these would sort A, C, b, because capitals come before small
  // letters. Ignoring case gives A, b, C, which is z, x, y.
  const wchar_t* types[] = {L"b", L"C", L"A"};
  for (int i = 0; i < 3; ++i) {
    items[i]->type_name.assign(types[i]);
    items[i]->info_done = 1;
  }
  run.list(items);
  run.sort_column = 1;
  v->sort_items();
  EXPECT_EQ(names(v), (std::vector<std::wstring>{L"z", L"x", L"y"}));
}

// ---- Memory budget

struct budget_guard_t {
  config_params_t* cp = config_params_t::inst();
  // Read when the guard is made, so it must be declared before the settings are changed. The
  // destructor puts them back even when an assertion leaves the test early.
  int sys = cp->filelist_sysmem_max, gpu = cp->filelist_vmem_max;
  ~budget_guard_t() {
    cp->filelist_sysmem_max = sys;
    cp->filelist_vmem_max = gpu;
  }
};

TEST(filelist_view_budget, range_sizes_come_from_the_settings) {
  filelist_run_t run;
  view_t* v = run.view();
  budget_guard_t guard;
  run.list(named_items(3));
  struct {
    view_t::mode_t mode;
    int line, size, sys, gpu;
    int thumb_range, gpu_range;
  } cases[] = {
      {view_t::icon_mode, 20, 256, 1024, 64, 1771, 110},  // cost 16 L S + 8 S^2 = 606208
      {view_t::icon_mode, 20, 4, 1024, 64, 1539, 96},     // pictures under 256 bytes count 348160
      {view_t::list_mode, 20, 20, 1, 1, 24, 24},          // cost 4 L (512 + L) = 42560
      {view_t::list_mode, 20, 20, -5, 0, 0, 0},           // negative budgets hold nothing
      {view_t::list_mode, 0, 0, INT_MAX, 1, INT32_MAX, 1 << 20},  // cost 1: saturated
  };
  for (const auto& c : cases) {
    run.set_metrics(c.mode, c.line, 4, 4);
    // Set after the metrics, because outside icon mode set_metrics has just made the size equal to
    // the line height.
    v->thumb_size = c.size;
    v->max_column_width = 512;
    guard.cp->filelist_sysmem_max = c.sys;
    guard.cp->filelist_vmem_max = c.gpu;
    // The ranges are worked out here from the settings, which count in units of 1 << 20 bytes. For
    // the first case 1073741824 / 606208 gives 1771 items and 67108864 / 606208 gives 110, both
    // rounded down.
    v->release_resources();
    EXPECT_EQ(v->thumb_range_size, c.thumb_range) << c.mode << " " << c.size << " " << c.sys;
    EXPECT_EQ(v->gpu_range_size, c.gpu_range) << c.mode << " " << c.size << " " << c.gpu;
  }
}

TEST(filelist_view_budget, items_leaving_a_range_lose_exactly_that_ranges_resources) {
  filelist_run_t run;
  view_t* v = run.view();
  budget_guard_t guard;
  v->set_mode(view_t::report_mode);
  const int R = v->get_item_height();
  run.place_view(600, R * 4);  // wider than the header's default columns: no horizontal bar
  std::vector<item_t*> items = named_items(200);
  run.list(items);
  // report cost 4 L (folder + L + width): pick budgets so the bitmap range is far wider than the others
  const int64_t cost = 4LL * v->line_height * (v->scale(guard.cp->filelist_col_folder_width) + v->line_height + 600);
  // Rounded up to a whole unit, so that at least 100 rows fit the budget.
  guard.cp->filelist_sysmem_max = static_cast<int>((cost * 100 + (1 << 20) - 1) >> 20);
  guard.cp->filelist_vmem_max = 1;
  run.pane->v_scroll->pos = 0;
  // The first call only fixes the ranges around the old position, which the second call needs for
  // comparison.
  v->release_resources();
  const int thumb_size = v->thumb_range_size, gpu_size = v->gpu_range_size;
  // The two ranges must differ by more than the 20 rows scrolled, or the checks could not tell one
  // range's loss from the other's.
  ASSERT_GT(thumb_size, gpu_size + 20);
  // The size fields are set by hand as marks of a loaded resource. Releasing it sets its field
  // back to 0, which the loop at the end looks for.
  for (item_t* it : items) {
    it->thumb_loaded_size = 1;
    it->thumb_srv_size = 1;
    it->icon_size = 1;
  }
  run.pane->v_scroll->pos = 20;  // the centre moves by 20
  v->release_resources();
  // With four rows shown the centre lies two rows below the top one: 0 + 2 before the scroll and
  // 20 + 2 after it.
  const int old_c = 2, new_c = 22;
  for (int i = 0; i < 200; ++i) {
    bool left_gpu = i >= old_c - gpu_size / 2 && i < new_c - gpu_size / 2;
    // Scrolling down leaves behind the items between the old and the new start of a range. With a
    // bitmap range of 100 the new start is 22 - 50 = -28, before the first item, so no loaded
    // bitmap is given up.
    bool left_sys = i >= old_c - thumb_size / 2 && i < new_c - thumb_size / 2;
    EXPECT_EQ(items[i]->thumb_srv_size, left_gpu ? 0 : 1) << i;
    EXPECT_EQ(items[i]->icon_size, left_gpu ? 0 : 1) << i;
    EXPECT_EQ(items[i]->thumb_loaded_size, left_sys ? 0 : 1) << i;
  }
}

// ---- Rubber band and auto-scroll

TEST(filelist_view_band, the_span_a_band_can_touch_in_each_mode) {
  filelist_run_t run;
  view_t* v = run.view();
  run.list(named_items(9));
  v->selecting = 1;
  struct case_t {
    const char* label;
    view_t::mode_t mode;
    int pos;
    POINT start, end;
    int first, last;
  } cases[] = {
      // icon: rows 168 high, 3 columns
      {"icon, two rows", view_t::icon_mode, 0, {15, 10}, {20, 178}, 0, 6},
      {"icon, upwards", view_t::icon_mode, 0, {20, 178}, {15, 10}, 0, 6},
      {"icon, below the rows", view_t::icon_mode, 0, {15, 178}, {20, 600}, 3, 8},
      // report: rows 24 high, one row more on either side
      {"report", view_t::report_mode, 0, {5, 30}, {50, 70}, 0, 3},
      {"report, scrolled", view_t::report_mode, 5, {5, 30}, {50, 70}, 5, 8},
  };
  // Both ends of the span are indexes of items. In icon mode the end may lie one past the last row
  // touched, as 6 after the row of 3 to 5, but it never passes the last item, 8.
  for (const case_t& c : cases) {
    run.set_metrics(c.mode, 20, c.mode == view_t::icon_mode ? 4 : 8, c.mode == view_t::icon_mode ? 4 : 2);
    v->list_item_width = 300;
    v->client_height = 400;
    if (c.mode == view_t::icon_mode) {
      v->thumb_size = 64;
      v->thumb_count = -1;
      view_t::icon_mode_height_t row;
      row.target = row.current = 64;
      // Three full rows for the nine items. They end at 504, so the end point at 600 lies below
      // them all.
      v->icon_heights = {row, row, row};
    }
    run.pane->v_scroll->size = 10;
    // At position 5 the rows under the band are 6 and 7, and the extra row on either side makes
    // that 5 to 8.
    run.pane->v_scroll->pos = c.pos;
    v->band_start = c.start;
    POINT end = c.end;
    v->update_selecting_by_mouse_start_and_end(&end);
    EXPECT_EQ(v->select_first, c.first) << c.label;
    EXPECT_EQ(v->select_last, c.last) << c.label;
  }
}

TEST(filelist_view_band, a_report_band_selects_the_names_it_meets_and_moves_with_the_view) {
  filelist_run_t run;
  view_t* v = run.view();
  v->set_mode(view_t::report_mode);
  std::vector<item_t*> items = named_items(30);
  for (item_t* it : items) it->name_width = 50;
  run.list(items);
  run.set_metrics(view_t::report_mode, 20, 8, 2);  // R = 24; names reach 3P + 50 + L = 76
  run.pane->v_scroll->size = 20;
  run.pane->v_scroll->pos = 0;
  // The band follows the real cursor on the screen, so the test moves the cursor itself and first
  // converts the point from the view's coordinates.
  auto point_at = [v](int x, int y) {
    POINT p = {x, y};
    ::ClientToScreen(v->hwnd(), &p);
    ::SetCursorPos(p.x, p.y);
  };
  v->selecting = 1;
  v->band_start = {5, 30};
  point_at(60, 70);
  v->selecting_by_mouse(0);
  // Rows 1 and 2 cover y from 24 to 72, so a band from 30 to 70 meets these two alone.
  EXPECT_EQ(selected(v), (std::vector<int>{1, 2}));
  EXPECT_EQ(v->band_end.y, 70);

  // From 80 to 90 the band stays right of 76, where the names end. The rows are the same as
  // before, so their marks must be taken away again.
  point_at(90, 70);
  v->band_start = {80, 30};
  v->selecting_by_mouse(0);
  EXPECT_TRUE(selected(v).empty()) << "right of the names";

  v->band_start = {5, 30};
  point_at(60, 70);
  // The position is changed by hand, and the argument 1 tells the view by how many rows.
  run.pane->v_scroll->pos = 1;  // one row scrolled: the start moves up with the content
  v->selecting_by_mouse(1);
  // 30 - 24 = 6. From 6 to 70 on the screen the band now covers 30 to 94 of the content, which
  // adds row 3.
  EXPECT_EQ(v->band_start.y, 6);
  EXPECT_EQ(selected(v), (std::vector<int>{1, 2, 3}));
}

TEST(filelist_view_band, auto_scroll_needs_movement_in_the_edge_zone_and_runs_faster_in_report_mode) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = named_items(100);
  run.list(items);
  struct case_t {
    const char* label;
    view_t::mode_t mode;
    int moved, steps;  // pixels moved down inside the bottom zone, rows scrolled
  } cases[] = {
      {"report, 10 pixels", view_t::report_mode, 10, 1},
      {"report, 35 pixels", view_t::report_mode, 35, 3},
      {"icon, 10 pixels", view_t::icon_mode, 10, 0},
      {"icon, 50 pixels", view_t::icon_mode, 50, 1},
  };
  for (const case_t& c : cases) {
    run.set_metrics(c.mode, 20, 8, 2);
    v->client_height = 240;  // the bottom zone starts at 240 - 64
    // Cleared for each case, so that it begins outside the zone and does not measure its movement
    // from the last case's pointer.
    v->auto_scroll = 0;
    v->drop_over = 1;  // a drag from elsewhere: scrolling without a band
    run.pane->v_scroll->size = 50;
    run.pane->v_scroll->pos = 10;
    // Entering the zone only switches scrolling on and notes the pointer. Movement counts from the
    // next call.
    v->update_auto_scroll(10, 180);
    EXPECT_TRUE(v->auto_scroll) << c.label;
    v->update_auto_scroll(10, 180 + c.moved);
    EXPECT_EQ(run.pane->v_scroll->pos, 10 + c.steps) << c.label;
  }
  const int at = run.pane->v_scroll->pos;
  // The last case ended at 180 + 50 = 230, so these calls bring no movement at all.
  v->update_auto_scroll(10, 230);
  v->update_auto_scroll(10, 230);
  v->update_auto_scroll(10, 230);
  EXPECT_EQ(run.pane->v_scroll->pos, at) << "resting in the zone does nothing";
  v->update_auto_scroll(10, 120);
  EXPECT_FALSE(v->auto_scroll) << "outside the zone";
  EXPECT_TRUE(selected(v).empty()) << "a drag over the view selects nothing";
  v->drop_over = 0;
  v->update_auto_scroll(10, 180);
  // The same 50 pixels scrolled a row in the last case, so only the missing drag can be what stops
  // it here.
  v->update_auto_scroll(10, 230);
  EXPECT_EQ(run.pane->v_scroll->pos, at) << "neither a band nor a drag";
}

// ---- Drag start

// Records what the view hands the drag-image helper.
struct recording_helper_t : IDragSourceHelper {
  // The helper lives on the test's stack, so the counts returned below are fixed and no release
  // can destroy it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE InitializeFromBitmap(LPSHDRAGIMAGE, IDataObject*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitializeFromWindow(HWND window, POINT* point, IDataObject* data) override {
    ++calls;
    from_window = window;
    at = *point;
    // Only the latest drag is kept, while the call count goes on.
    dragged.clear();
    com_ptr_t<data_object_base_t> base;
    // Asks the data object for the program's own base interface, the only way here to see its
    // paths. Without that interface the list stays empty.
    if (SUCCEEDED(data->QueryInterface(IID_data_object_base, base.put_void())))
      for (path_t* p : base->paths) dragged.push_back(p->path.c_str());
    return S_OK;
  }
  int calls = 0;
  // Starts as something other than null, so a null seen later must have been passed in. The point
  // starts at -1 for the same reason.
  HWND from_window = reinterpret_cast<HWND>(1);
  POINT at = {-1, -1};
  std::vector<std::wstring> dragged;
};

TEST(filelist_view_drag, the_selection_is_dragged_in_display_order_and_nothing_without_one) {
  filelist_run_t run;
  view_t* v = run.view();
  recording_helper_t helper;
  run.host.drag_helper = &helper;
  // Saved searches: their data object carries the paths themselves.
  std::vector<item_t*> items;
  for (const wchar_t* query : {L"a", L"b", L"c"}) {
    item_t* item = make_item(query);
    item->path.kind = 2;
    item->path.path.assign((std::wstring(L"<Everything>\\") + query).c_str());
    items.push_back(item);
  }
  run.list(items);
  // Listing alone selects nothing, so the view must return before it asks for a drag image.
  v->begin_drag_and_drop_source();
  EXPECT_EQ(helper.calls, 0) << "no selection, no drag";

  // Only the first and the last item are marked, so the result shows both that the order is the
  // display order and that the unmarked middle item stays out.
  items[2]->selected = items[0]->selected = 1;
  v->begin_drag_and_drop_source();  // no button is down: the drop source ends the drag at once
  ASSERT_EQ(helper.calls, 1);
  EXPECT_EQ(helper.from_window, nullptr);
  EXPECT_EQ(helper.at.x, 0);
  EXPECT_EQ(helper.at.y, 0);
  EXPECT_EQ(helper.dragged, (std::vector<std::wstring>{L"<Everything>\\a", L"<Everything>\\c"}));
  // The flag must be down again after the drag, or the view would go on acting as the source of
  // one.
  EXPECT_FALSE(v->dragging);
}

// ---- Status texts

TEST(filelist_view_status, texts_for_a_folder_a_file_several_files_and_missing_information) {
  filelist_run_t run;
  view_t* v = run.view();
  std::vector<item_t*> items = {make_item(L"dir", true), make_item(L"a"), make_item(L"b")};
  items[1]->size = 2048;
  items[1]->info_done = 1;
  // The size is there but info_done is not set, so the texts must leave these 1024 bytes out and
  // end in dots.
  items[2]->size = 1024;
  run.list(items);
  auto& panes = run.pane->statusbar->panes;
  struct {
    int first, last;  // Shift range
    bool no_span;     // only the focused item is known selected
    const wchar_t* text;
  } cases[] = {
      {0, 0, true, L"1 個のアイテムを選択"},
      {1, 1, true, L"1 個のアイテムを選択 2 KB"},
      {2, 2, true, L"1 個のアイテムを選択 ..."},
      {2, 2, false, L"1 個のアイテムを選択 0  B..."},
      {1, 2, false, L"2 個のアイテムを選択 2 KB..."},
      {0, 2, false, L"3 個のアイテムを選択"},
  };
  for (const auto& c : cases) {
    v->select_item(c.first, false, false, false);
    // One item is picked plainly and the range is then extended to the last one with Shift, so the
    // span covers both ends.
    if (c.last != c.first) v->select_item(c.last, false, true, false);
    // Without a recorded span the text has to be made from the focused item alone. That is why
    // item 2 gives bare dots here but "0  B..." with a span.
    if (c.no_span) v->select_first = v->select_last = -1;
    v->update_statusbar();
    EXPECT_EQ(panes[0].text, c.text);
  }
  // All information is now complete, yet the range still has the folder in it, so no size is
  // shown.
  items[2]->info_done = 1;
  v->update_statusbar();
  EXPECT_EQ(panes[0].text, L"3 個のアイテムを選択");
  v->select_item(1, false, false, false);
  v->select_item(2, false, true, false);
  v->update_statusbar();
  // 2048 + 1024 = 3072 bytes, which is 3 KB, and no dots, as nothing is missing any more.
  EXPECT_EQ(panes[0].text, L"2 個のアイテムを選択 3 KB");
  EXPECT_EQ(panes[1].text, L"3 個のアイテム");
  v->unselect_all();
  v->update_statusbar();
  EXPECT_EQ(panes[0].text, L"");
}

// ---- Drop source

TEST(filelist_drop_source, buttons_and_escape_decide_whether_the_drag_goes_on) {
  // Made on the heap with one hold, which the test gives back in its last line.
  auto* source = new view_t::drop_source_t(nullptr);
  struct {
    BOOL escape;
    DWORD keys;
    HRESULT result;
  } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_MBUTTON, DRAGDROP_S_DROP},
      {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
  };
  // Escape wins over held buttons, and a second button beside the left one cancels. The drop comes
  // once neither left nor right is held, so the middle button alone does not keep the drag going.
  for (const auto& c : cases) EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.result) << c.keys;
  // The value is none of the four effects tried below. S_OK tells the system that the source has
  // set the cursor itself, so the hand must be the current one right after.
  EXPECT_EQ(source->GiveFeedback(8), S_OK);
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
  for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
    EXPECT_EQ(source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;
  IUnknown* unknown = nullptr;
  EXPECT_EQ(source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // Starts as something other than null, because COM requires a refused query to clear the
  // pointer, and this shows that it is done.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(source->QueryInterface(IID_IDataObject, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  // The successful query added a second hold, so giving it back leaves 1, and the test's own
  // release then brings the count to 0.
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(source->Release(), 0u);
}

}  // namespace
}  // namespace g_t::test
