// The image viewer's view under synthetic input: the overlay on a test clock, presses and releases on
// the marks and zones, the wheel, dragging to scroll or out of the view, queued turns when a picture
// arrives, the smooth scroll and the buffers rebuilt after a drag of the frame.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/view_links.h"
#include "tests/support/ui_test_support.h"
#include "tests/viewer/pages_support.h"
#include "ui/dnd/data_object.h"
#include "viewer/open/load_image_thread.h"
#include "viewer/pane/viewer_window.h"
#include "viewer/view/viewer_timer.h"
#include "viewer/view/viewer_view.h"

namespace {

using namespace g_t::test;
using g_t::viewer_view_t;

// The view's clock stands still between the steps a test takes.
struct test_clock_t {
  // The view's clock is a plain function pointer, so the lambda can capture nothing and the time
  // has to be a static. The old pointer comes back when the object goes.
  explicit test_clock_t(DWORD start) : saved(viewer_view_t::clock) {
    now = start;
    viewer_view_t::clock = [] { return now; };
  }
  ~test_clock_t() { viewer_view_t::clock = saved; }
  static DWORD now;
  DWORD (*saved)();
};
DWORD test_clock_t::now = 0;

void send(viewer_view_t* v, UINT message, int x, int y, WPARAM wparam = 0) {
  ::SendMessageW(v->hwnd(), message, wparam, MAKELPARAM(x, y));
}

// Uses the real tick count, not the test clock, since window timers run in real time. The unsigned
// difference survives the counter's wrap, and done() is asked once more at the end so that a
// condition met in the last pump counts.
bool pump_until(const std::function<bool()>& done, DWORD ms) {
  const DWORD start = ::GetTickCount();
  while (!done() && ::GetTickCount() - start < ms) pump_messages(10);
  return done();
}

// The cursor's show count now (ShowCursor counts per thread).
int cursor_count() {
  // ShowCursor tells the count only by changing it: TRUE returns the raised count, one less is the
  // count before, and the FALSE below undoes the step.
  const int count = ::ShowCursor(TRUE) - 1;
  ::ShowCursor(FALSE);
  return count;
}

// Bookmarks kept apart from the store's own, and the one main window the bookmark refresh walks.
struct own_bookmarks_t {
  own_bookmarks_t() {
    {
      g_t::lock_t l(viewer_view_t::get_store_lock());
      // saved is empty here, so the swap leaves the store empty for the test and keeps the store's
      // own bookmarks in saved.
      std::swap(viewer_view_t::get_bookmarks(), saved);
    }
    saved_windows = g_t::view_links_t::inst().main_windows;
    g_t::view_links_t::inst().main_windows = [] {
      return std::vector<g_t::main_window_entry_t>{{0, g_t::window_in_use}};
    };
  }
  ~own_bookmarks_t() {
    g_t::view_links_t::inst().main_windows = saved_windows;
    g_t::lock_t l(viewer_view_t::get_store_lock());
    // The second swap gives the store its own bookmarks back and leaves the test's in saved, where
    // they are deleted.
    std::swap(viewer_view_t::get_bookmarks(), saved);
    for (viewer_view_t::bookmark_t* b : saved) delete b;
  }
  std::vector<viewer_view_t::bookmark_t*> saved;
  std::function<std::vector<g_t::main_window_entry_t>()> saved_windows;
};

// ---- The overlay

TEST(viewer_input, the_overlay_follows_half_a_second_of_moves_and_goes_200_ms_after_the_last) {
  pages_run_t run;
  run.options(g_t::page_mode_single);
  run.build(std::vector<page_t>(4, portrait()), 0);
  viewer_view_t* v = run.view();
  // This is 512 ms before a DWORD wraps; the first step of 1000 ms lands on 488.
  test_clock_t clock(0xFFFFFE00u);  // the runs cross the clock's wrap
  const int base_count = cursor_count();

  struct row_t {
    const char* name;
    std::vector<DWORD> gaps;  // between moves, ms
    bool shown;
  };
  // A pause of 100 ms keeps a run going and 101 starts a new one. The run needs 500 ms, so 100 x 4
  // + 99 falls one short. In the third row the four gaps after the long pause add up to 400, in
  // the last row the five add up to 500.
  const row_t rows[] = {
      {"499 ms of moves", {100, 100, 100, 100, 99}, false},
      {"500 ms with pauses of 100 ms", {100, 100, 100, 100, 100}, true},
      {"a 101 ms pause starts over", {100, 100, 101, 100, 100, 100, 100}, false},
      {"500 ms after the 101 ms pause", {100, 100, 101, 100, 100, 100, 100, 100}, true},
  };
  for (const row_t& row : rows) {
    ::SendMessageW(v->hwnd(), WM_TIMER, viewer_view_t::overlay_timer_id, 0);
    ASSERT_FALSE(v->show_overlay) << row.name;
    // Longer than the 100 ms a run can bridge, so each row begins a run of its own.
    test_clock_t::now += 1000;
    send(v, WM_MOUSEMOVE, 600, 350);
    int x = 600;
    for (DWORD gap : row.gaps) {
      test_clock_t::now += gap;
      send(v, WM_MOUSEMOVE, x += 3, 350);
    }
    EXPECT_EQ(v->show_overlay, row.shown) << row.name;
  }
  // Shown by moving: it goes by itself once the mouse stays still.
  ASSERT_TRUE(v->show_overlay);
  EXPECT_TRUE(pump_until([v] { return !v->show_overlay; }, 3000));

  // An edge zone or a mark shows it and keeps it; the system cursor hides over the edges.
  v->mark_rects[0] = RECT{700, 0, 748, 48};
  // The view is 1200 wide, so these lie at the left edge, at the right edge and in the mark set
  // above.
  for (POINT p : {POINT{10, 350}, POINT{1190, 350}, POINT{720, 20}}) {
    send(v, WM_MOUSEMOVE, p.x, p.y);
    EXPECT_TRUE(v->show_overlay && v->overlay_pinned) << p.x << ", " << p.y;
    // Twice the 200 ms after which an overlay shown by moving goes, so a pinned one is told apart.
    pump_messages(400);
    EXPECT_TRUE(v->show_overlay) << p.x << ", " << p.y;
  }
  send(v, WM_MOUSEMOVE, 10, 350);
  EXPECT_FALSE(v->cursor_shown);
  EXPECT_EQ(cursor_count(), base_count - 1);

  // With the loupe on a move hides it at once.
  g_t::test::set_option(run.pane.get(), g_t::v_lupe, 1);
  send(v, WM_MOUSEMOVE, 600, 350);
  EXPECT_FALSE(v->show_overlay);
  g_t::test::set_option(run.pane.get(), g_t::v_lupe, 0);

  // Leaving shows the cursor again, once; a capture loss after it adds nothing.
  send(v, WM_MOUSEMOVE, 10, 350);
  EXPECT_EQ(cursor_count(), base_count - 1);
  ::SendMessageW(v->hwnd(), WM_MOUSELEAVE, 0, 0);
  ::SendMessageW(v->hwnd(), WM_CAPTURECHANGED, 0, 0);
  ::SendMessageW(v->hwnd(), WM_MOUSELEAVE, 0, 0);
  EXPECT_TRUE(v->cursor_shown);
  // Windows counts shows and hides, so a second show on the later messages would leave the count
  // one too high for the whole thread.
  EXPECT_EQ(cursor_count(), base_count);
}

// ---- Presses and releases

TEST(viewer_input, presses_and_releases_toggle_marks_and_turn_by_zone) {
  // Declared before the run and so destroyed after it: the store gets its own bookmarks back once
  // the run is gone.
  own_bookmarks_t bookmarks;
  pages_run_t run;
  run.options(g_t::page_mode_spread);
  viewer_view_t* v = run.view();
  const POINT mark0 = {560, 20}, mark1 = {620, 20}, left = {20, 350}, right = {1180, 350}, middle = {400, 350};
  struct row_t {
    const char* name;
    int page;
    bool second_half;  // the page after the current one is the second half of a divided picture
    std::vector<std::pair<UINT, POINT>> input;
    int page_after;
    std::vector<int> marked;  // the bookmarked pages after it
  };
  // A click acts when press and release hit the same mark or the same zone. In spread mode a zone
  // turns by two, from 2 to 0 or to 4. Windows reports the second press of a double click as
  // WM_LBUTTONDBLCLK, and the release after it must not act again.
  const row_t rows[] = {
      {"the same mark toggles its page", 2, false, {{WM_LBUTTONDOWN, mark0}, {WM_LBUTTONUP, mark0}}, 2, {2}},
      {"the second mark toggles the next page", 2, false, {{WM_LBUTTONDOWN, mark1}, {WM_LBUTTONUP, mark1}}, 2, {3}},
      {"twice is off again",
       2,
       false,
       {{WM_LBUTTONDOWN, mark0}, {WM_LBUTTONUP, mark0}, {WM_LBUTTONDOWN, mark0}, {WM_LBUTTONUP, mark0}},
       2,
       {}},
      {"one mark to the other toggles nothing", 2, false, {{WM_LBUTTONDOWN, mark0}, {WM_LBUTTONUP, mark1}}, 2, {}},
      {"a second half has no mark", 2, true, {{WM_LBUTTONDOWN, mark1}, {WM_LBUTTONUP, mark1}}, 2, {}},
      {"left zone to right zone turns nothing", 2, false, {{WM_LBUTTONDOWN, left}, {WM_LBUTTONUP, right}}, 2, {}},
      {"the picture to a zone turns nothing", 2, false, {{WM_LBUTTONDOWN, middle}, {WM_LBUTTONUP, left}}, 2, {}},
      {"both in the left zone turn back a spread", 2, false, {{WM_LBUTTONDOWN, left}, {WM_LBUTTONUP, left}}, 0, {}},
      {"both in the right zone turn on a spread", 2, false, {{WM_LBUTTONDOWN, right}, {WM_LBUTTONUP, right}}, 4, {}},
      {"the second press of a double click turns nothing",
       2,
       false,
       {{WM_LBUTTONDOWN, right}, {WM_LBUTTONUP, right}, {WM_LBUTTONDBLCLK, right}, {WM_LBUTTONUP, right}},
       4,
       {}},
      {"the second press of a double click toggles nothing",
       2,
       false,
       {{WM_LBUTTONDOWN, mark0}, {WM_LBUTTONUP, mark0}, {WM_LBUTTONDBLCLK, mark0}, {WM_LBUTTONUP, mark0}},
       2,
       {2}},
  };
  for (const row_t& row : rows) {
    run.build(std::vector<page_t>(8, portrait()), row.page);
    {
      g_t::lock_t l(v->lock);
      for (int i = 0; i < run.n(); ++i) {
        v->items[i]->unique_path_known = true;
        v->items[i]->unique_path = pages_run_t::page_path(i);
      }
      v->items[row.page + 1]->second_half = row.second_half;
    }
    v->mark_rects[0] = RECT{552, 0, 600, 48};
    v->mark_rects[1] = RECT{600, 0, 648, 48};
    for (const auto& [message, p] : row.input) send(v, message, p.x, p.y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
    EXPECT_EQ(v->page, row.page_after) << row.name;
    std::vector<int> marked;
    for (int i = 0; i < run.n(); ++i)
      if (v->items[i]->bookmarked) marked.push_back(i);
    EXPECT_EQ(marked, row.marked) << row.name;
    EXPECT_FALSE(v->button_down) << row.name;
    EXPECT_EQ(v->pressed_hit, viewer_view_t::hit_none) << row.name;
    EXPECT_EQ(::GetCapture(), nullptr) << row.name;
    g_t::lock_t l(viewer_view_t::get_store_lock());
    // The store holds plain pointers. They are deleted and the list is cleared under the lock, so
    // the next row starts with an empty store and the destructor of own_bookmarks_t finds nothing
    // to delete twice.
    for (viewer_view_t::bookmark_t* b : viewer_view_t::get_bookmarks()) delete b;
    viewer_view_t::get_bookmarks().clear();
  }
}

// ---- The wheel

LRESULT CALLBACK count_wheel(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR count) {
  // Counts the wheel messages that reach the parent because the view did not use them, and passes
  // each message on unchanged.
  if (message == WM_MOUSEWHEEL) ++*reinterpret_cast<int*>(count);
  return ::DefSubclassProc(window, message, wparam, lparam);
}

TEST(viewer_input, the_wheel_turns_one_division_per_message_and_only_over_the_view) {
  pages_run_t run;
  run.options(g_t::page_mode_single);
  run.build(std::vector<page_t>(6, portrait()), 2);
  viewer_view_t* v = run.view();
  int passed_on = 0;
  HWND parent = ::GetParent(v->hwnd());
  ::SetWindowSubclass(parent, count_wheel, 7, reinterpret_cast<DWORD_PTR>(&passed_on));
  POINT inside = {600, 350}, outside = {600, 750};
  ::ClientToScreen(v->hwnd(), &inside);
  ::ClientToScreen(v->hwnd(), &outside);
  struct row_t {
    short delta;
    POINT at;
    int page;
    int passed_on;
  };
  // Half a notch turns nothing, and three notches in one message turn one page: from 2 to 3, then
  // 120 goes back to 2. The last point is below the view, so the page stays and the parent gets
  // the message.
  const row_t rows[] = {{-60, inside, 2, 0}, {60, inside, 2, 0},  {-360, inside, 3, 0},
                        {120, inside, 2, 0},  {-360, outside, 2, 1}};
  for (const row_t& row : rows) {
    ::SendMessageW(v->hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, row.delta), MAKELPARAM(row.at.x, row.at.y));
    EXPECT_EQ(v->page, row.page) << row.delta;
    EXPECT_EQ(passed_on, row.passed_on) << row.delta;
  }
  ::RemoveWindowSubclass(parent, count_wheel, 7);
}

// ---- Dragging

struct drag_calls_t {
  drag_calls_t() : saved(viewer_view_t::do_drag_drop) {
    calls = 0;
    // Stands in for the system's drag loop, which would wait for the real mouse, and reports a
    // cancelled drag. It has to fit a plain function pointer, so it captures nothing and leaves
    // its results in statics.
    viewer_view_t::do_drag_drop = [](IDataObject* data, IDropSource*, DWORD effects, DWORD*) -> HRESULT {
      ++calls;
      allowed = effects;
      own = false;
      g_t::data_object_base_t* object = nullptr;
      if (SUCCEEDED(data->QueryInterface(g_t::IID_data_object_base, reinterpret_cast<void**>(&object)))) {
        own = object->link_only;
        object->Release();
      }
      return DRAGDROP_S_CANCEL;
    };
  }
  ~drag_calls_t() { viewer_view_t::do_drag_drop = saved; }
  static int calls;
  static DWORD allowed;
  static bool own;
  HRESULT (*saved)(IDataObject*, IDropSource*, DWORD, DWORD*);
};
int drag_calls_t::calls = 0;
DWORD drag_calls_t::allowed = 0;
bool drag_calls_t::own = false;

TEST(viewer_input, a_drag_scrolls_the_picture_or_with_the_option_drags_it_out_of_the_view) {
  drag_calls_t drags;
  pages_run_t run;
  run.options(g_t::page_mode_single);
  run.zoom(200);  // 1200 x 1600 in a view of 1200 x 700
  viewer_view_t* v = run.view();
  // A real file, so that a data object can be made for the page.
  wchar_t dir[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  const std::wstring file = std::wstring(dir) + L"viewer_input_drag.png";
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ::CloseHandle(h);
  g_t::path_t real;
  ASSERT_TRUE(g_t::filesys_t::inst()->make_path(real, file.c_str()));

  struct row_t {
    const char* name;
    bool option;
    RECT page_rect;  // where the page was drawn
    int calls;
  };
  const row_t rows[] = {
      {"with the option off the picture scrolls, also outside", false, {0, 0, 1200, 700}, 0},
      {"with the option on leaving the view drags the page out", true, {0, 0, 1200, 700}, 1},
      {"a press beside the page has nothing to drag", true, {0, 0, 100, 100}, 0},
  };
  for (const row_t& row : rows) {
    run.build(std::vector<page_t>(3, portrait()), 0);
    {
      g_t::lock_t l(v->lock);
      v->items[0]->path = real;
      // Each row starts unscrolled, so the offsets below are the mouse distance alone: 350 to 250
      // gives -100.
      v->offset_x = v->offset_y = 0;
    }
    g_t::test::set_option(run.pane.get(), g_t::v_d_and_d, row.option ? 1 : 0);
    v->page_rects[0] = row.page_rect;
    drag_calls_t::calls = 0;
    send(v, WM_LBUTTONDOWN, 600, 350, MK_LBUTTON);
    send(v, WM_MOUSEMOVE, 600, 250, MK_LBUTTON);
    EXPECT_EQ(drag_calls_t::calls, 0) << row.name;
    EXPECT_DOUBLE_EQ(v->offset_y, -100) << row.name;
    // The target moves along with the offset, otherwise a smooth scroll would pull the picture
    // back.
    EXPECT_EQ(v->target_y, -100) << row.name;
    // The pointer leaves the view through the top. With the option off the scroll goes on from the
    // press at 350 to -300, so the offset is -650, within the 900 by which the picture's 1600
    // exceeds the view's 700.
    send(v, WM_MOUSEMOVE, 600, -300, MK_LBUTTON);
    EXPECT_EQ(drag_calls_t::calls, row.calls) << row.name;
    // With the option on, leaving the view ends the press even when no page was under it, as in
    // the third row. The offset stays where the last move inside left it.
    if (row.option) {
      EXPECT_FALSE(v->button_down) << row.name;
      EXPECT_EQ(v->pressed_item, -1) << row.name;
      EXPECT_EQ(::GetCapture(), nullptr) << row.name;
      EXPECT_FALSE(v->is_dragging) << row.name;
      EXPECT_DOUBLE_EQ(v->offset_y, -100) << row.name;
    } else {
      EXPECT_TRUE(v->button_down) << row.name;
      EXPECT_DOUBLE_EQ(v->offset_y, -650) << row.name;
    }
    if (row.calls) {
      // A move would let the drop target take the file out of its folder, so that effect must not
      // be offered.
      EXPECT_EQ(drag_calls_t::allowed & DROPEFFECT_MOVE, 0u) << row.name;
      EXPECT_NE(drag_calls_t::allowed, 0u) << row.name;
      EXPECT_TRUE(drag_calls_t::own) << row.name;
    }
    // Further moves start no second drag.
    send(v, WM_MOUSEMOVE, 600, -320, MK_LBUTTON);
    EXPECT_EQ(drag_calls_t::calls, row.calls) << row.name;
    send(v, WM_LBUTTONUP, 600, -320);
  }
  g_t::test::set_option(run.pane.get(), g_t::v_d_and_d, 0);
  {
    g_t::lock_t l(v->lock);
    v->items[0]->path = g_t::path_t();
  }
  ::DeleteFileW(file.c_str());
}

// ---- Queued turns

TEST(viewer_input, an_arrived_picture_runs_the_queued_turns_once_the_spread_is_decided) {
  pages_run_t run;
  run.options(g_t::page_mode_auto);
  viewer_view_t* v = run.view();
  std::vector<page_t> pages(6, portrait());
  // Whether pages 0 and 1 form a spread depends on the size of page 1, so queued turns can't run
  // yet.
  pages[1] = unknown_size();
  run.build(pages, 0);

  ::SendMessageW(v->hwnd(), g_t::WM_VIEWER_LOADED, 0, 0);
  EXPECT_EQ(v->page, 0);
  EXPECT_EQ(v->pending_turns, 0);

  // Three forward turns wait while the first spread is undecided.
  v->pending_turns = 3;
  ::SendMessageW(v->hwnd(), g_t::WM_VIEWER_LOADED, 0, 0);
  EXPECT_EQ(v->pending_turns, 3);
  EXPECT_EQ(v->page, 0);

  // Decided: by spreads, and past the last one into the next folder.
  {
    g_t::lock_t l(v->lock);
    v->items[1]->size_known = true;
    v->items[1]->header.biWidth = v->items[1]->full_width = 600;
    v->items[1]->header.biHeight = v->items[1]->full_height = 800;
  }
  ::SendMessageW(v->hwnd(), g_t::WM_VIEWER_LOADED, 0, 0);
  EXPECT_EQ(v->pending_turns, 0);
  EXPECT_EQ(v->page, 4);
  // Three turns by spreads: 0 to 2, 2 to 4, and the third finds no page left and asks for the next
  // folder.
  EXPECT_EQ(v->walk_asked, 1);

  // Backward turns ask for the spread that ends before the current page.
  struct row_t {
    const char* name;
    std::vector<page_t> pages;
    int page;
    int page_after;
    int pending_after;
    int walk;
  };
  const page_t p = portrait(), l = landscape(), u = unknown_size();
  // From page 4 the two pages before are 2 and 3. With both portrait the turn goes to 2, with a
  // landscape at 2 it goes to 3, and with 2 unknown it stays queued as -1. Page 1 has one page
  // before it and page 0 none, hence the walk of -1.
  const row_t rows[] = {
      {"two portraits before: a spread back", {p, p, p, p, p, p}, 4, 2, 0, 0},
      {"a landscape before: one page back", {p, p, l, p, p, p}, 4, 3, 0, 0},
      {"undecided before: the turn waits", {p, p, u, p, p, p}, 4, 4, -1, 0},
      {"the second page: back to the first", {p, p, p, p, p, p}, 1, 0, 0, 0},
      {"the first page: the previous folder", {p, p, p, p, p, p}, 0, 0, 0, -1},
  };
  for (const row_t& row : rows) {
    run.build(row.pages, row.page);
    v->pending_turns = -1;
    ::SendMessageW(v->hwnd(), g_t::WM_VIEWER_LOADED, 0, 0);
    EXPECT_EQ(v->page, row.page_after) << row.name;
    EXPECT_EQ(v->pending_turns, row.pending_after) << row.name;
    EXPECT_EQ(v->walk_asked, row.walk) << row.name;
  }
}

// ---- The smooth scroll

TEST(viewer_input, the_smooth_scroll_closes_1_8_percent_per_millisecond_and_snaps_within_a_pixel) {
  pages_run_t run;
  run.options(g_t::page_mode_single);
  run.build(std::vector<page_t>(2, unknown_size()), 0);
  viewer_view_t* v = run.view();
  // This is 16 ms before the wrap, so the first tick lands on 0 and the elapsed time has to be an
  // unsigned difference.
  test_clock_t clock(0xFFFFFFF0u);
  v->offset_x = 0;
  v->offset_y = 100;
  v->target_x = -500;
  v->target_y = 0;
  v->step_start = test_clock_t::now;
  v->timer->set_timer();
  auto tick_after = [v](DWORD ms) {
    test_clock_t::now += ms;
    ::SendMessageW(v->hwnd(), WM_TIMER, g_t::viewer_timer_t::timer_id, 0);
  };
  int elapsed = 0;
  // Uneven ticks must follow the same curve. After 16 ms 0.982^16 = 0.748 of the way is left, so y
  // is about 74.8 and x about -126.1. After 137 ms 8.3 and 41.5 pixels still remain, so the timer
  // must stay armed.
  for (DWORD ms : {16u, 16u, 100u, 5u}) {
    tick_after(ms);
    elapsed += ms;
    const double left = std::pow(0.982, elapsed);
    EXPECT_NEAR(v->offset_x, -500 + 500 * left, 1e-6) << elapsed;
    EXPECT_NEAR(v->offset_y, 100 * left, 1e-6) << elapsed;
    EXPECT_TRUE(v->timer->armed);
  }
  // After a long stall it is there: snapped, the timer stopped.
  tick_after(60000);
  EXPECT_EQ(v->offset_x, -500);
  EXPECT_EQ(v->offset_y, 0);
  EXPECT_FALSE(v->timer->armed);
  // A tick still queued from before changes nothing.
  v->offset_x = -400;
  // The timer is no longer armed, so this tick must leave the offset where it was put, 100 pixels
  // off its target.
  tick_after(16);
  EXPECT_EQ(v->offset_x, -400);
}

TEST(viewer_input, the_step_snaps_once_both_axes_are_within_a_pixel) {
  struct row_t {
    double x, y;
    int tx, ty;
    uint32_t steps;
    bool arrived;
  };
  // A distance of one pixel already counts as arrived, two do not. From 100 away about 2.6 are
  // left after 200 steps and 0.4 after 300, so the longer run snaps.
  const row_t rows[] = {{0, 0, 1, -1, 0, true},   {0, 0, 2, 0, 0, false},    {0, 0, 100, 0, 200, false},
                        {0, 0, 100, 0, 300, true}, {0, 0, 0, -100, 300, true}, {5, 5, 5, 5, 0, true}};
  for (const row_t& row : rows) {
    double x = row.x, y = row.y;
    const bool arrived = g_t::smooth_scroll_steps(&x, &y, row.tx, row.ty, row.steps);
    EXPECT_EQ(arrived, row.arrived) << row.tx << ", " << row.ty << " after " << row.steps;
    if (arrived) {
      EXPECT_EQ(x, row.tx);
      EXPECT_EQ(y, row.ty);
    }
  }
}

// ---- Sizes

TEST(viewer_input, sizes_during_a_frame_drag_rebuild_the_buffers_once_at_its_end_with_the_idle_picture) {
  pages_run_t run(1000, 500);
  run.build({}, 0);
  viewer_view_t* v = run.view();
  auto buffer_size = [v] {
    // The reference has to be gone when the lambda returns, because ResizeBuffers fails while a
    // back buffer is still held.
    g_t::com_ptr_t<ID3D11Texture2D> back;
    v->swap_chain->GetBuffer(0, __uuidof(ID3D11Texture2D), back.put_void());
    D3D11_TEXTURE2D_DESC desc = {};
    back->GetDesc(&desc);
    return SIZE{static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  };
  ASSERT_EQ(buffer_size().cx, 1000);
  ID3D11RenderTargetView* before = v->rtv.get();

  run.host.size_move = true;
  for (SIZE s : {SIZE{800, 450}, SIZE{700, 600}, SIZE{900, 600}})
    ::SetWindowPos(v->hwnd(), nullptr, 0, 0, s.cx, s.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(buffer_size().cx, 1000);
  EXPECT_EQ(v->rtv.get(), before) << "nothing was rebuilt while the frame was dragged";
  run.host.size_move = false;
  ::SendMessageW(v->hwnd(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(900, 600));
  const SIZE after = buffer_size();
  EXPECT_EQ(after.cx, 900);
  EXPECT_EQ(after.cy, 600);
  EXPECT_EQ(v->client_width, 900);
  EXPECT_EQ(v->client_height, 600);
  EXPECT_TRUE(v->arrow_marks[0] && v->bookmark_marks[0] && v->turn_marks[1]) << "the overlays are loaded again";

  // The idle picture: a 600 x 600 square in the middle, black beside it.
  int bw = 0, bh = 0;
  std::vector<uint8_t> bytes = read_back_buffer(v, &bw, &bh);
  // lit() indexes with bw, so a wrong size has to stop the test here.
  ASSERT_EQ(bw, 900);
  auto lit = [&](int x, int y) {
    // Four bytes a pixel, with the rows packed one after another. The fourth byte is left out of
    // the sum, so an opaque black pixel stays dark.
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * bw + x) * 4];
    return p[0] + p[1] + p[2] > 30;
  };
  // (900 - 600) / 2 puts the square from 150 to 750, over the full height. These points lie just
  // inside its four corners, and 146 and 753 below lie just outside its sides.
  EXPECT_TRUE(lit(152, 2) && lit(747, 2) && lit(152, 597) && lit(747, 597));
  EXPECT_FALSE(lit(146, 300) || lit(753, 300));
}

}  // namespace
