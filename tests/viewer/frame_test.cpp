// The viewer pane on a real frame: the strip's rows and label, the dispatcher's commands, the context
// menu and its bookmark and real-path rows, the options recorded and read back by a new and a reused
// pane, the view's place during a resize, and the click shortcuts.
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "core/settings/config_params.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"
#include "tests/support/ui_thread.h"
#include "tests/viewer/pages_support.h"
#include "viewer/pane/viewer_texts.h"
#include "viewer/pane/viewer_window.h"

namespace {

using g_t::test::page_t;
using g_t::test::pages_run_t;
using g_t::test::portrait;

// The panes write to the one shared config_params_t instance, so each test saves the viewer
// options before it runs and puts them back after it. Otherwise one test's options would be the
// next one's starting state.
class viewer_frame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { g_t::test::prepare_ui_thread(); }
  void SetUp() override { saved = stored(); }
  void TearDown() override { restore(saved); }

  // The viewer's settings as the pane records them.
  struct options_t {
    // The order matters: read() and the brace lists in the tests fill these fields by position,
    // and since all are int a swapped pair would still compile.
    int zoom, fit_zoom, fit, big_fit, d_and_d, cover, divide, page_mode, rtl, sharp;
    // A new option has to be added here, in read() and in write(), or the tests would compare
    // panes without it.
    bool operator==(const options_t& o) const {
      return std::make_tuple(zoom, fit_zoom, fit, big_fit, d_and_d, cover, divide, page_mode, rtl, sharp) ==
             std::make_tuple(o.zoom, o.fit_zoom, o.fit, o.big_fit, o.d_and_d, o.cover, o.divide, o.page_mode, o.rtl,
                             o.sharp);
    }
  };
  static options_t read(const g_t::config_params_t& c) {
    return {c.viewer_zoom,    c.viewer_fit_zoom,       c.viewer_fit,      c.viewer_big_fit,     c.viewer_d_and_d,
            c.viewer_cover_one_page, c.viewer_div_page, c.viewer_page_mode, c.viewer_right_to_left,
            c.viewer_filter_sharp};
  }
  static void write(g_t::config_params_t& c, const options_t& o) {
    c.viewer_zoom = o.zoom, c.viewer_fit_zoom = o.fit_zoom, c.viewer_fit = o.fit, c.viewer_big_fit = o.big_fit;
    c.viewer_d_and_d = o.d_and_d, c.viewer_cover_one_page = o.cover, c.viewer_div_page = o.divide;
    c.viewer_page_mode = o.page_mode, c.viewer_right_to_left = o.rtl, c.viewer_filter_sharp = o.sharp;
  }
  static options_t stored() { return read(*g_t::config_params_t::inst()); }
  static void restore(const options_t& o) { write(*g_t::config_params_t::inst(), o); }

  // SendMessage returns after the pane has handled the command, so a caller can check the result
  // on the next line.
  static void command(g_t::viewer_window_t* pane, int id) {
    ::SendMessageW(pane->hwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  }
  static int check(g_t::viewer_window_t* pane, int id) { return pane->check_of(id); }
  static int button(g_t::viewer_window_t* pane, int id) { return pane->tool->get_tl_item(id)->state; }
  static std::vector<int> checked_zooms(g_t::viewer_window_t* pane) {
    std::vector<int> out;
    for (int id = g_t::v_zoom_25; id <= g_t::v_fit_zoom_300; ++id) {
      // The image and window zoom ids form two runs with other ids between them, which are skipped
      // so that their checks do not count as zooms.
      const bool zoom = id <= g_t::v_zoom_800 || id >= g_t::v_fit_zoom_25;
      if (zoom && check(pane, id) == 1) out.push_back(id);
    }
    return out;
  }
  // Every check and button that shows an option, in one list to compare panes by.
  static std::vector<int> option_marks(g_t::viewer_window_t* pane) {
    std::vector<int> out;
    for (int id : {2017, 2047, 2048, 2053, 2059, 2028, 2029, 2030, 2031, 2032, 2035, 2036}) out.push_back(check(pane, id));
    for (int id : {2017, 2028, 2029, 2030, 2031, 2032}) out.push_back(button(pane, id));
    // The slider's size tells the fit state, 9 levels for image zoom and 10 for window zoom, so it
    // is compared along with the position.
    out.push_back(pane->tool->zoom->size);
    out.push_back(pane->tool->zoom->pos);
    return out;
  }

  options_t saved{};
};

TEST_F(viewer_frame, the_strip_places_as_many_rows_as_calc_height_gives_at_every_width) {
  pages_run_t run;
  g_t::viewer_tool_window_t* tool = run.pane->tool.get();
  HWND parts[] = {tool->toolbar1->hwnd(), tool->toolbar2->hwnd(), tool->toolbar3->hwnd(), tool->toolbar4->hwnd(),
                  tool->toolbar5->hwnd(), tool->zoom->hwnd(),     tool->trackbar->hwnd()};
  const int row = tool->toolbar1->calc_size().cy;
  int mismatches = 0, five_rows = 0;
  for (int width = 1; width <= 2000; ++width) {
    ::MoveWindow(tool->hwnd(), 0, 0, width, 300, FALSE);
    // The lowest edge of the seven parts, in the strip's own coordinates, is the height really
    // used.
    int bottom = 0;
    for (HWND part : parts) {
      RECT r;
      ::GetWindowRect(part, &r);
      ::MapWindowPoints(nullptr, tool->hwnd(), reinterpret_cast<POINT*>(&r), 2);
      bottom = std::max<int>(bottom, r.bottom);
    }
    // Every mismatch is counted, but just the first four are printed. The count sits behind &&, so
    // a matching width does not raise it.
    if (bottom != tool->calc_height(width) && ++mismatches < 5) ADD_FAILURE() << "width " << width;
    if (tool->calc_height(width) == 5 * row) ++five_rows;
  }
  EXPECT_EQ(mismatches, 0);
  // Far narrower than the first bar, the label and the second bar: those three stay on row 1 and every
  // later group takes a row of its own.
  const int narrow = 100;
  ::MoveWindow(tool->hwnd(), 0, 0, narrow, 300, FALSE);
  EXPECT_EQ(tool->calc_height(narrow), 5 * row);
  RECT second;
  ::GetWindowRect(tool->toolbar2->hwnd(), &second);
  ::MapWindowPoints(nullptr, tool->hwnd(), reinterpret_cast<POINT*>(&second), 2);
  EXPECT_EQ(second.top, 0);
  EXPECT_EQ(second.left, tool->toolbar1->calc_size().cx + tool->page_width);
  // The sweep must have met the deepest layout, otherwise the comparison would have said nothing
  // about it.
  EXPECT_GT(five_rows, 0);
}

TEST_F(viewer_frame, the_label_reads_the_spread_in_reading_order_and_an_empty_folder_has_no_total) {
  pages_run_t run;
  run.options(g_t::page_mode_spread, true);
  run.build(std::vector<page_t>(20, portrait()), 4);
  EXPECT_EQ(run.pane->tool->label_text(), L"6・5 / 20");
  run.options(g_t::page_mode_spread, false);
  EXPECT_EQ(run.pane->tool->label_text(), L"5・6 / 20");
  run.build({}, 0);
  EXPECT_EQ(run.pane->tool->label_text(), L" / ");
}

TEST_F(viewer_frame, the_zoom_slider_sends_the_zoom_command_of_its_fit_state) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  command(pane, g_t::v_zoom_100);  // fit off, image zoom
  // Moving the slider has the effect of the command for that level, with position 0 at the 25% id.
  // The list of checks must hold this one id, so the old 100% check has to be gone.
  pane->tool->zoom->set_pos(5);
  EXPECT_EQ(checked_zooms(pane), std::vector<int>{g_t::v_zoom_25 + 5});
  EXPECT_EQ(pane->zoom_index, 5);
  command(pane, g_t::v_fit_zoom_100);  // fit on, window zoom
  pane->tool->zoom->set_pos(6);
  EXPECT_EQ(checked_zooms(pane), std::vector<int>{g_t::v_fit_zoom_25 + 6});
  EXPECT_EQ(pane->fit_zoom_index, 6);
}

TEST_F(viewer_frame, a_window_zoom_with_fit_off_turns_fit_on_and_alone_carries_the_check) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  command(pane, g_t::v_zoom_200);
  ASSERT_EQ(check(pane, g_t::v_fit_for_window), 0);
  ASSERT_EQ(pane->tool->zoom->size, 9);
  command(pane, g_t::v_fit_zoom_150);
  EXPECT_EQ(check(pane, g_t::v_fit_for_window), 1);
  EXPECT_EQ(button(pane, g_t::v_fit_for_window), 1);
  EXPECT_EQ(pane->tool->zoom->size, 10);
  // Level 5 is 150% on the window scale, but on the image scale 150% is level 4, so the two
  // indexes are not interchangeable.
  EXPECT_EQ(pane->tool->zoom->pos, 5);
  EXPECT_EQ(checked_zooms(pane), std::vector<int>{g_t::v_fit_zoom_150});
  EXPECT_EQ(g_t::config_params_t::inst()->viewer_fit_zoom, 5);
  EXPECT_EQ(g_t::config_params_t::inst()->viewer_fit, 1);
}

TEST_F(viewer_frame, choosing_the_active_sharpness_again_turns_it_off) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  // The recorded value is 0 for off, 1 for weak and 2 for strong.
  command(pane, g_t::v_sharp_weak);
  EXPECT_EQ(pane->get_filter_sharp(), 1);
  command(pane, g_t::v_sharp_weak);
  EXPECT_EQ(pane->get_filter_sharp(), 0);
  EXPECT_EQ(g_t::config_params_t::inst()->viewer_filter_sharp, 0);
  command(pane, g_t::v_sharp_weak);
  command(pane, g_t::v_sharp_strong);
  EXPECT_EQ(check(pane, g_t::v_sharp_weak), 0);
  EXPECT_EQ(check(pane, g_t::v_sharp_strong), 1);
  EXPECT_EQ(g_t::config_params_t::inst()->viewer_filter_sharp, 2);
}

TEST_F(viewer_frame, right_to_left_left_is_forward_and_the_ends_follow_the_direction) {
  pages_run_t run;
  run.options(g_t::page_mode_single, true);
  run.build(std::vector<page_t>(10, portrait()), 4);
  g_t::viewer_window_t* pane = run.pane.get();
  struct case_t {
    int id;
    int page;
  } cases[] = {{g_t::v_left, 5}, {g_t::v_right, 4}, {g_t::v_left_one, 5}, {g_t::v_right_one, 4},
               {g_t::v_leftmost, 9}, {g_t::v_rightmost, 0}};
  // The page carries over from row to row: from 4 to 5, 4, 5, 4, then to the last page 9 and the
  // first page 0. The rows can't be reordered without new numbers.
  for (const case_t& c : cases) {
    command(pane, c.id);
    g_t::test::pump_messages(10);
    EXPECT_EQ(run.view()->page, c.page) << "command " << c.id;
  }
  run.options(g_t::page_mode_single, false);
  // The view still stands on page 0, so a leftmost that kept the old direction would show as page
  // 9.
  command(pane, g_t::v_leftmost);
  EXPECT_EQ(run.view()->page, 0);
  command(pane, g_t::v_left_one + 2);  // 2007, one to the right: forward left to right
  g_t::test::pump_messages(10);
  EXPECT_EQ(run.view()->page, 1);
}

TEST_F(viewer_frame, a_bookmark_item_shows_the_kth_bookmarked_page_and_2999_nothing) {
  pages_run_t run;
  run.options(g_t::page_mode_single);
  run.build(std::vector<page_t>(10, portrait()), 0);
  // The flags are set straight on the items. Counted in page order, the first bookmark id means
  // page 2, the next page 5 and the third page 7.
  for (int i : {2, 5, 7}) run.view()->items[i]->bookmarked = true;
  command(run.pane.get(), g_t::v_bookmark_first + 1);
  EXPECT_EQ(run.view()->page, 5);
  command(run.pane.get(), g_t::v_bookmark_first + 3);
  EXPECT_EQ(run.view()->page, 5) << "no fourth bookmark";
  command(run.pane.get(), 2999);
  EXPECT_EQ(run.view()->page, 5);
  run.pane->update_bookmark();
  ASSERT_EQ(run.pane->bookmark_menu->items.size(), 3u);
  EXPECT_EQ(run.pane->bookmark_popup->items[2].id, g_t::v_bookmark_first + 2);
  EXPECT_EQ(run.pane->bookmark_popup->items[2].text, L"007.png");
}

TEST_F(viewer_frame, a_command_while_the_context_menu_is_open_is_dropped_without_a_refresh) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  run.host.layout = 3;  // full screen: a refresh checks 2033
  // Cleared by hand, so that this check coming back on is the sign that a refresh ran.
  pane->menubar->get_pm_item(g_t::v_fullscreen)->state = 0;
  pane->popup->popup(nullptr, 100, 100, nullptr);
  ASSERT_NE(pane->popup->hwnd(), nullptr);
  command(pane, g_t::v_sharp_weak);
  EXPECT_EQ(pane->get_filter_sharp(), 0);
  EXPECT_EQ(check(pane, g_t::v_fullscreen), 0) << "not refreshed";
  pane->popup->hide();
  command(pane, 2034);  // no action, still a refresh
  EXPECT_EQ(check(pane, g_t::v_fullscreen), 1);
  run.host.layout = 0;
}

TEST_F(viewer_frame, the_context_menu_offers_bookmarks_only_when_there_are_some_and_the_real_path_of_a_linked_page) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  run.options(g_t::page_mode_spread, true);
  run.build(std::vector<page_t>(4, portrait()), 0);
  g_t::viewer_view_t* view = run.view();
  view->items[1]->path.path = L"C:\\x.lnk\\001.png";  // the left picture lies inside a shortcut's folder
  // The menu picks the page by position: x 800 lies in this rectangle and means item 0, x 300 lies
  // outside it and means item 1.
  view->page_rects[0] = {600, 0, 1000, 700};           // the current page, on the right
  pane->update_bookmark();
  // show_popup() takes no point, so the real cursor is moved first. The menu is hidden again
  // before returning, because the pane drops commands while one is open.
  auto ids_at = [&](int x) {
    POINT p = {x, 300};
    ::ClientToScreen(view->hwnd(), &p);
    ::SetCursorPos(p.x, p.y);
    pane->show_popup();
    std::vector<int> ids;
    for (const g_t::popupmenu_t::item_t& item : pane->popup->items) ids.push_back(item.id);
    pane->popup->hide();
    return ids;
  };
  // The ids each menu here begins with. The parts that depend on the page and the bookmarks are
  // appended below, with -1 between groups.
  const std::vector<int> fixed = {2033, -1, 2008, 2010, -1, 2009, 2011, -1, 2051, 2052, -1, 2054, 2055};
  std::vector<int> plain = fixed, linked = fixed;
  plain.insert(plain.end(), {-1, 2027});
  linked.insert(linked.end(), {-1, 2058, -1, 2027});
  EXPECT_EQ(ids_at(300), linked) << "over the left picture: the page after the current one";
  EXPECT_EQ(ids_at(800), plain) << "over the right picture, a plain file";
  // The page menu keeps its bookmark entry with an empty submenu.
  g_t::popupmenu_t* page_menu = pane->menubar->items[1].pm;
  auto entry = std::find_if(page_menu->items.begin(), page_menu->items.end(),
                            [&](const g_t::popupmenu_t::item_t& i) { return i.sub == pane->bookmark_menu; });
  ASSERT_NE(entry, page_menu->items.end());
  EXPECT_TRUE(pane->bookmark_menu->items.empty());

  view->items[3]->bookmarked = true;
  pane->update_bookmark();
  std::vector<int> with_bookmark = fixed;
  // One bookmark in the folder, here on item 3, adds the entry with id 0 even over a page that has
  // none itself.
  with_bookmark.insert(with_bookmark.end(), {-1, 0, -1, 2027});
  EXPECT_EQ(ids_at(800), with_bookmark);
}

TEST_F(viewer_frame, options_recorded_every_way_come_back_the_same_in_a_new_and_in_a_reused_pane) {
  g_t::test::sandbox_t box("vframe");
  pages_run_t run;
  g_t::viewer_window_t* a = run.pane.get();
  restore({3, 3, 1, 0, 1, 1, 0, 2, 1, 0});  // the defaults
  // Loads the options just stored, so that the commands below start from a known state whatever
  // the tests before this one left in the pane.
  a->reinit();
  // Each command moves its option off the default, and the image zoom also turns fit off. The
  // window zoom stays at 3, as no command here touches it.
  for (int id : {g_t::v_big_fit, g_t::v_d_and_d, g_t::v_cover_one_page, g_t::v_div_page, g_t::v_two_pages,
                 g_t::v_left_to_right, g_t::v_sharp_strong, g_t::v_zoom_150})
    command(a, id);
  const std::vector<int> marks = option_marks(a);
  const options_t expected = {4, 3, 0, 1, 0, 0, 1, 1, 0, 2};
  EXPECT_TRUE(stored() == expected) << "each command records its option";
  // With the stored options zeroed, a value found there later must have come from the pane.
  restore({});
  a->update_config_params();
  const options_t by_update = stored();
  EXPECT_EQ(by_update.big_fit, 1);
  EXPECT_EQ(by_update.cover, 0) << "the cover option is its own item's, not the big fit's";
  a->reset();
  EXPECT_TRUE(stored() == expected) << "reset";
  // Through config.ini and back.
  {
    g_t::config_params_t file(box.dir());
    write(file, expected);
    file.write();
  }
  // A second object reads the file in the sandbox, so the values can't come from the memory of the
  // first. They then go into the shared instance for the new pane to load.
  g_t::config_params_t again(box.dir());
  restore(read(again));
  {
    g_t::test::viewer_run_t fresh;
    fresh.pane->reinit();
    EXPECT_EQ(option_marks(fresh.pane.get()), marks) << "a new pane";
    // The stored options are blanked while the new pane still lives. It is destroyed at the
    // closing brace, and its destructor must write them back.
    options_t blank{};
    blank.divide = 1;  // the destructor leaves the divide option as it is
    restore(blank);
  }
  EXPECT_TRUE(stored() == expected) << "the destructor";
  // This pane loads the same options over marks that are already on, which must not toggle them
  // off.
  a->reinit();
  EXPECT_EQ(option_marks(a), marks) << "a reused pane whose options were left on";
}

TEST_F(viewer_frame, a_stored_page_mode_out_of_range_keeps_the_buttons_and_a_stored_fit_keeps_its_check) {
  pages_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  command(pane, g_t::v_two_pages);
  // The command toggles, so it is sent only when fit is off; sent blindly it could turn fit off.
  if (check(pane, g_t::v_fit_for_window) != 1) command(pane, g_t::v_fit_for_window);
  options_t o = stored();
  o.page_mode = 7;
  o.fit = 1;
  o.fit_zoom = 6;
  restore(o);
  pane->reinit();
  // The stored 7 is no page mode, so reinit() leaves the spread chosen by the command above.
  EXPECT_EQ(pane->tool->get_page_mode(), g_t::page_mode_spread);
  EXPECT_EQ(check(pane, g_t::v_fit_for_window), 1);
  EXPECT_EQ(pane->tool->zoom->size, 10);
  EXPECT_EQ(pane->tool->zoom->pos, 6);
}

TEST_F(viewer_frame, during_a_resize_the_view_keeps_its_last_ratio) {
  g_t::test::viewer_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  run.host.size_move = true;
  // The view starts below the strip and the address bar. The strip's height depends on the width,
  // so it is asked for the same 1000 the pane gets below.
  const int top = pane->tool->calc_height(1000) + pane->address_window->get_height();
  struct case_t {
    int area_h;
    // Both follow from 4:3: an area 500 high gives a view 666 wide at left 167, and one 900 high
    // gives a view 750 high with 75 above it.
    RECT view;
  } cases[] = {{500, {167, top, 167 + 666, top + 500}}, {900, {0, top + 75, 1000, top + 75 + 750}}};
  for (const case_t& c : cases) {
    {
      // The size is set anew under the view's lock, so that each row starts from the ratio 800 /
      // 600 and not from what the row before left.
      g_t::lock_t l(run.view()->lock);
      run.view()->client_width = 800;
      run.view()->client_height = 600;
    }
    ::MoveWindow(pane->hwnd(), 0, 0, 1000, top + c.area_h, FALSE);
    RECT r;
    ::GetWindowRect(run.view()->hwnd(), &r);
    ::MapWindowPoints(nullptr, pane->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(::EqualRect(&r, &c.view)) << "area height " << c.area_h << ": " << r.left << "," << r.top << " "
                                           << r.right - r.left << "x" << r.bottom - r.top;
  }
  run.host.size_move = false;
}

TEST_F(viewer_frame, clicks_the_view_handles_itself_are_no_shortcuts) {
  g_t::test::viewer_run_t run;
  g_t::viewer_window_t* pane = run.pane.get();
  ::MoveWindow(pane->hwnd(), 0, 0, 800, 600, TRUE);
  run.view()->reinit();
  RECT v;
  ::GetClientRect(run.view()->hwnd(), &v);
  POINT centre = {v.right / 2, v.bottom / 2};
  POINT screen = centre;
  ::ClientToScreen(run.view()->hwnd(), &screen);
  ::SetCursorPos(screen.x, screen.y);
  g_t::test::pump_messages(20);
  // Button messages carry client coordinates and wheel messages screen coordinates, so each call
  // below gets the form Windows would send.
  const LPARAM at_centre = MAKELPARAM(centre.x, centre.y), at_screen = MAKELPARAM(screen.x, screen.y);
  EXPECT_FALSE(pane->is_accept_click_shortcut(run.view()->hwnd(), WM_RBUTTONDOWN, 0, at_centre));
  EXPECT_TRUE(pane->is_accept_click_shortcut(run.view()->hwnd(), WM_MOUSEWHEEL, 0, at_screen));
  EXPECT_FALSE(pane->is_accept_click_shortcut(pane->address_window->hwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5)));
  EXPECT_FALSE(pane->is_accept_click_shortcut(pane->tool->hwnd(), WM_RBUTTONDOWN, 0, MAKELPARAM(5, 5)));
  // The frame beside the pane.
  EXPECT_TRUE(pane->is_accept_click_shortcut(run.host.get_handle(), WM_RBUTTONDOWN, 0, MAKELPARAM(900, 100)));
  ::ShowWindow(pane->hwnd(), SW_HIDE);
  EXPECT_TRUE(pane->is_accept_click_shortcut(run.view()->hwnd(), WM_RBUTTONDOWN, 0, at_centre));
}

}  // namespace
