// Main windows in a test program on its own loop: the spare window, cloning and its placement, closing
// into a spare or destruction, the limit of 16 windows, the refusal to close the last window while
// transfers run, and the command line's requests served by the main windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/app/cmd_line.h"
#include "core/app/progress.h"
#include "core/async/message_loop.h"
#include "core/threads/async_count.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/base/cs.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "panes/filelist/pane/filelist_window.h"
#include "player/pane/player_window.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::main_window_t;
using g_t::test::main_window_test_t;

// Fixture for the window tests. The keeper stays open throughout, while a test opens further
// windows and gives them back through close, where they turn into spares or go away. How many
// spares a test starts with therefore depends on the tests run before it, which is why several
// begin by waiting for a spare or by using up the surplus.
class main_window_lifetime : public main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    player_test::play_through_paused_stand_in();
  }
  // The entries of a window's own playlist node, by name.
  static std::vector<std::wstring> own_entries(main_window_t* w) {
    // The playlist tree is read under the global lock, and the names are copied out so that the
    // result stays valid once the lock is released.
    g_t::lock_t l(g_t::cs_t::inst());
    std::vector<std::wstring> names;
    // Each window has its own node, found by its id. Placeholder children are skipped so that the
    // size of the result equals the number of real entries.
    for (g_t::pl_item_t* c : g_t::filesys_t::inst()->pl_root->temp[w->id]->children)
      if (!c->is_placeholder) names.emplace_back(c->name.c_str());
    return names;
  }
  // Closes the windows a test opened; the keeper stays.
  static void close_all(std::vector<main_window_t*>& windows) {
    for (main_window_t* w : windows) close(w);
    // Some of the closed windows may be destroyed, so the pointers are dropped at once.
    windows.clear();
  }
};

TEST_F(main_window_lifetime, a_new_window_takes_the_spare_and_another_is_built_in_the_background) {
  // The spare is built in the background; without the wait, the look-up below could find none and
  // the next line would follow a null pointer.
  wait_for_spare();
  main_window_t* spare = first_in_state(main_window_t::state_spare);
  EXPECT_FALSE(::IsWindowVisible(spare->get_handle()));
  main_window_t* w = new_window();
  // The same pointer shows that the waiting window was put to use, not a fresh one made.
  EXPECT_EQ(w, spare);
  EXPECT_EQ(w->window_state, main_window_t::state_in_use);
  EXPECT_TRUE(::IsWindowVisible(w->get_handle()));
  EXPECT_FALSE(w->filelist_window->view->is_empty());

  wait_for_spare();
  main_window_t* next = first_in_state(main_window_t::state_spare);
  EXPECT_NE(next, w);
  // Both windows are alive at the same time, so they cannot share an id.
  EXPECT_NE(next->id, w->id);
  EXPECT_FALSE(::IsWindowVisible(next->get_handle()));
  close(w);
}

TEST_F(main_window_lifetime, a_new_window_asked_for_while_the_spare_is_built_takes_it_built_to_the_end_at_once) {
  // A build still running could add a spare after the loop below has used them up, so it is left
  // to finish first.
  run_until([] { return !g_t::g_spare_build; });
  std::vector<main_window_t*> opened;
  while (first_in_state(main_window_t::state_spare)) opened.push_back(keeper->clone());
  main_window_t::preload();  // one step, then back here
  ASSERT_NE(g_t::g_spare_build, nullptr);
  main_window_t* building = first_in_state(main_window_t::state_building);
  ASSERT_NE(building, nullptr);
  while (!building->get_handle()) g_t::run_build_step(g_t::g_spare_build);  // far enough for a splash
  main_window_t* w = keeper->clone();
  EXPECT_EQ(w, building);
  // No build may stay pending here, or later steps would go on working on a window already in use.
  EXPECT_EQ(g_t::g_spare_build, nullptr);
  EXPECT_EQ(w->window_state, main_window_t::state_in_use);
  EXPECT_TRUE(::IsWindowVisible(w->get_handle()));
  EXPECT_EQ(g_t::g_progress, nullptr) << "its splash closed with the build";
  opened.push_back(w);
  close_all(opened);
}

TEST_F(main_window_lifetime, a_clone_is_placed_beside_its_source_on_the_source_monitor) {
  MONITORINFO info = {sizeof info};
  ::GetMonitorInfoW(::MonitorFromWindow(keeper->get_handle(), MONITOR_DEFAULTTONEAREST), &info);
  const RECT work = info.rcWork;
  RECT own = screen_rect(keeper->get_handle());
  const int height = own.bottom - own.top;
  // Each row puts the source where a different side lacks room. In the last one the source's lower
  // edge lies on that of the work area: with a bottom of 1040 and a height of 600, y is 440.
  struct {
    const char* label;
    POINT source;
  } cases[] = {{"room down-left", {300, 100}},
               {"at the left edge", {work.left, 300}},
               {"at the bottom edge", {300, work.bottom - height}}};
  for (const auto& c : cases) {
    ::SetWindowPos(keeper->get_handle(), nullptr, c.source.x, c.source.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Read back instead of taken from the row, since the system may not put the window exactly
    // where it was asked to.
    RECT source = screen_rect(keeper->get_handle());
    main_window_t* w = new_window();
    RECT placed = screen_rect(w->get_handle());
    // The expectation comes from place_clone itself, fed with the clone's real size. This checks
    // that the window follows that rule with the right inputs; the last check of the loop is the
    // independent one, that the clone is off the source on both axes.
    POINT expected = g_t::place_clone(source, {placed.right - placed.left, placed.bottom - placed.top}, work);
    EXPECT_EQ(placed.left, expected.x) << c.label;
    EXPECT_EQ(placed.top, expected.y) << c.label;
    EXPECT_TRUE(placed.left != source.left && placed.top != source.top) << c.label;
    close(w);
  }
  ::SetWindowPos(keeper->get_handle(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(main_window_lifetime, a_clone_takes_over_the_file_list_mode_of_its_source) {
  auto* view = keeper->filelist_window->view.get();
  // Negative markers cannot be mistaken for a real size in pixels.
  constexpr int from_count = -2, line = -3;  // expected sizes: computed from the count; the text height
  // Row by row: mode 0 with a count of 4 keeps the count and has its size worked out anew; mode 0
  // with count -1 keeps the size of 150; mode 2 keeps neither, so 300 and 5 turn into the text
  // height and -1.
  struct {
    int mode, size, count, expected_size, expected_count;
  } cases[] = {{0, 200, 4, from_count, 4}, {0, 150, -1, 150, -1}, {2, 300, 5, line, -1}};
  for (const auto& c : cases) {
    // The fields are written directly, without set_mode, so that the source holds exactly the
    // values of the row.
    view->mode = static_cast<g_t::filelist_view_t::mode_t>(c.mode);
    view->thumb_size = c.size;
    view->thumb_count = c.count;
    main_window_t* w = keeper->clone();
    ASSERT_NE(w, nullptr);
    auto* taken = w->filelist_window->view.get();
    EXPECT_EQ(taken->mode, c.mode);
    if (c.expected_size == from_count) {
      // The computed size is not fixed by the row, so only its lower limit of 32 is checked.
      EXPECT_GE(taken->thumb_size, 32) << c.mode << " " << c.size;
    } else {
      EXPECT_EQ(taken->thumb_size, c.expected_size == line ? taken->line_height : c.expected_size)
          << c.mode << " " << c.size;
    }
    EXPECT_EQ(taken->thumb_count, c.expected_count) << c.mode << " " << c.count;
    // A spare gets the defaults back before it is used again.
    taken->set_mode(g_t::filelist_view_t::icon_mode);
    taken->thumb_size = 256;
    taken->thumb_count = -1;
    close(w);
  }
  // The keeper serves the other tests too, so it gets its usual mode and sizes back.
  view->set_mode(g_t::filelist_view_t::icon_mode);
  view->thumb_size = 256;
  view->thumb_count = -1;
}

TEST_F(main_window_lifetime, a_closed_window_stays_as_a_spare_unless_two_spares_exist_then_it_is_destroyed) {
  wait_for_spare();
  std::vector<main_window_t*> opened;
  while (count_state(main_window_t::state_spare) > 1) opened.push_back(new_window());
  // Starting from one spare, each new window takes it and the wait brings in the next, which ends
  // with two windows to close and exactly one spare.
  main_window_t* kept = new_window();
  wait_for_spare();
  main_window_t* destroyed = new_window();
  wait_for_spare();
  ASSERT_EQ(count_state(main_window_t::state_spare), 1);

  const int kept_id = kept->id;
  close(kept);
  EXPECT_EQ(kept->window_state, main_window_t::state_spare);
  EXPECT_FALSE(::IsWindowVisible(kept->get_handle()));
  EXPECT_TRUE(kept->filelist_window->view->is_empty()) << "a spare is reset";
  EXPECT_EQ(main_window_t::get_window(kept_id), kept);

  // There are two spares by now, the limit for keeping one, so this close takes the other way.
  close(destroyed);
  EXPECT_TRUE(destroyed->is_closing);
  EXPECT_EQ(destroyed->window_state, main_window_t::state_closing);
  // The window goes away while the loop runs. After that its pointer may only be compared with the
  // list, not followed.
  EXPECT_TRUE(run_until([destroyed] { return !in_list(destroyed); }));
  EXPECT_EQ(count_state(main_window_t::state_spare), 2);
  close_all(opened);
}

TEST_F(main_window_lifetime, with_16_windows_none_more_is_made_nor_a_spare_and_closing_frees_an_index) {
  wait_for_spare();
  std::vector<main_window_t*> opened;
  // Runs until no window can be had. Waiting for the background build on each turn lets a new
  // spare join the list before its size is checked, and the assertion stops a loop that would pass
  // the limit.
  for (main_window_t* w; (w = new_window());) {
    opened.push_back(w);
    run_until([] { return !g_t::g_spare_build; });
    ASSERT_LE(main_window_t::get_list()->size(), 16u);
  }
  EXPECT_EQ(main_window_t::get_list()->size(), 16u);
  EXPECT_EQ(main_window_t::get_free_id(), -1);
  EXPECT_EQ(count_state(main_window_t::state_spare), 0);
  EXPECT_EQ(keeper->clone(), nullptr);
  main_window_t::preload();
  EXPECT_EQ(g_t::g_spare_build, nullptr);

  // The first two closed stay as spares; the third is destroyed and its index is free again.
  main_window_t* third = opened[2];
  // Saved now, because the window no longer exists when the id is compared.
  const int third_id = third->id;
  close(opened[0]);
  close(opened[1]);
  // The two spares keep their indexes, so closing them has freed nothing yet.
  EXPECT_EQ(main_window_t::get_free_id(), -1);
  close(third);
  EXPECT_TRUE(run_until([third] { return !in_list(third); }));
  EXPECT_EQ(main_window_t::get_free_id(), third_id);
  // Two of these are spares now and the third is gone, so close_all must not meet them again.
  opened.erase(opened.begin(), opened.begin() + 3);

  // Once both spares are taken, the next spare is built with that index.
  opened.push_back(new_window());
  opened.push_back(new_window());
  // Fifteen windows are in use: the keeper, the twelve left from the loop and the two spares just
  // taken. One place of the 16 is open, so the new spare can only get the third window's index.
  wait_for_spare();
  EXPECT_EQ(first_in_state(main_window_t::state_spare)->id, third_id);
  close_all(opened);
}

TEST_F(main_window_lifetime, a_full_screen_window_leaves_full_screen_before_it_is_cloned_or_kept_as_a_spare) {
  main_window_t* source = new_window();
  source->change_layout(1);
  // WS_CAPTION consists of two style bits, so the test looks for neither of them here and for both
  // of them further down.
  EXPECT_EQ(::GetWindowLongW(source->get_handle(), GWL_STYLE) & WS_CAPTION, 0);
  main_window_t* w = source->clone();
  ASSERT_NE(w, nullptr);
  // Cloning changes the source itself: layout 1 falls back to 0, its form outside full screen.
  EXPECT_EQ(source->layout, 0);
  EXPECT_EQ(::GetWindowLongW(source->get_handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  close(w);

  // Kept as a spare: it leaves full screen and stays hidden.
  while (count_state(main_window_t::state_spare) > 1) new_window();
  source->change_layout(3);
  close(source);
  ASSERT_EQ(source->window_state, main_window_t::state_spare);
  // Layout 3 goes back to 2, not to 0, so leaving full screen keeps the pane that was shown.
  EXPECT_EQ(source->layout, 2);
  EXPECT_FALSE(::IsWindowVisible(source->get_handle()));
  EXPECT_EQ(::GetWindowLongW(source->get_handle(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  // The windows opened to use up the spares were not stored, so they are found by their state.
  for (main_window_t* x : *main_window_t::get_list())
    if (x != keeper && x->window_state == main_window_t::state_in_use) close(x);
}

TEST_F(main_window_lifetime, the_last_window_is_not_closed_while_transfers_run_and_says_so) {
  ASSERT_EQ(main_window_t::count_window(), 1);
  // No transfer really runs; the count alone makes the close be refused. It goes back to 0 right
  // after, so that nothing later is held up by it.
  g_t::async_count = 1;
  close(keeper);
  g_t::async_count = 0;
  EXPECT_EQ(keeper->window_state, main_window_t::state_in_use);
  EXPECT_EQ(keeper->use_count.load(), 1);
  EXPECT_TRUE(keeper->info_window->shown);
  EXPECT_EQ(keeper->info_window->text, L"ファイルの操作中です");
  keeper->info_window->hide();

  // With another window in use, a window closes whatever runs.
  main_window_t* w = new_window();
  g_t::async_count = 1;
  close(w);
  g_t::async_count = 0;
  // Whether it became a spare or is being destroyed depends on the spares present, so either is
  // accepted.
  EXPECT_NE(w->window_state, main_window_t::state_in_use);
}

TEST_F(main_window_lifetime, the_command_line_opens_in_a_new_window_by_its_mode) {
  g_t::test::sandbox_t box("mwcmd");
  std::wstring dir = box.dir();
  dir.pop_back();
  g_t::test::write_file_bytes(dir + L"\\song.mp3", "x");
  g_t::test::write_file_bytes(dir + L"\\take.mp3", "x");
  // Layout 0 is the file list and 4 the player. In the second row "nowhere:x" yields no entry, so
  // three arguments give two played files.
  struct {
    const char* label;
    std::wstring line;
    int layout;
    size_t played;
  } cases[] = {
      {"a folder in the file list", L"prog.exe /f \"" + dir + L"\"", 0, 0},
      {"two media files in one player, in order", L"prog.exe /P \"" + dir + L"\\song.mp3\" nowhere:x \"" + dir +
                                                      L"\\take.mp3\"",
       4, 2},
      {"mode none takes the first path only", L"prog.exe \"" + dir + L"\\song.mp3\" \"" + dir + L"\\take.mp3\"", 4, 1},
  };
  for (const auto& c : cases) {
    size_t before = main_window_t::get_list()->size();
    // Left out of the search below, so that a window that was already active is not taken for the
    // one the command line opened.
    main_window_t* last_active = main_window_t::get_active_mw();
    g_t::do_cmd_line(c.line.c_str());
    main_window_t* w = nullptr;
    // Opening goes on after the call returns, so the loop runs until a window shows the whole
    // result: the layout, then a finished listing or a playback process with the expected number
    // of entries.
    EXPECT_TRUE(run_until([&] {
      for (main_window_t* x : *main_window_t::get_list())
        if (x != keeper && x != last_active && x->window_state == main_window_t::state_in_use && x->layout == c.layout &&
            (c.layout != 0 || x->filelist_window->view->has_listing) &&
            (c.layout != 4 || (x->player_window->view->process && own_entries(x).size() == c.played)))
          w = x;
      return w != nullptr;
    })) << c.label;
    // The timeout has already been reported; the remaining rows can still run.
    if (!w) continue;
    // Not strictly greater, because the request may be served by a spare that was in the list
    // before.
    EXPECT_GE(main_window_t::get_list()->size(), before) << c.label;
    if (c.layout == 0) {
      EXPECT_STREQ(w->filelist_window->view->path.path.c_str(), make(dir).path.c_str()) << c.label;
    }
    if (c.played == 2) {
      EXPECT_EQ(own_entries(w), (std::vector<std::wstring>{L"song.mp3", L"take.mp3"}));
      EXPECT_STREQ(w->player_window->view->current_item->name.c_str(), L"song.mp3") << "the first one plays";
    }
    close(w);
  }
}

}  // namespace
