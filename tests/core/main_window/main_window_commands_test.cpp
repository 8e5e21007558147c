// A main window's own commands and its rows in the panes' menus, in a test program on its own loop: what
// each command id does, what it forwards to the panes, and the check marks that follow the layout and the
// settings.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/async/message_loop.h"
#include "core/threads/async_count.h"
#include "core/main_window/command_ids.h"
#include "core/main_window/info_window.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "navigation/tree_view.h"
#include "navigation/tree_window.h"
#include "panes/filelist/pane/filelist_window.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/player_window.h"
#include "settings/frame/config_window.h"
#include "settings/frame/main_windows.h"
#include "ui/device/dpi.h"
#include "ui/device/present.h"
#include "tests/core/main_window/command_recorder.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/support/ui_test_support.h"
#include "ui/device/language.h"
#include "ui/device/ui_settings.h"
#include "ui/widgets/menus/menubar.h"
#include "ui/widgets/window.h"

namespace {

using g_t::main_window_t;
using g_t::popupmenu_t;
using g_t::test::command_recorder_t;
using g_t::test::window_closer_t;

// Drives one long-lived main window through its WM_COMMAND ids and reads the outcome from the
// panes, the menu rows, the info window's text and the shared settings object. The window is
// reused from test to test: SetUp puts it back to layout 0 with an empty, hidden info window, but
// pins, settings and extra menu rows are left as they are. A test that changes those puts them
// back itself where later tests rely on them. Tests that need more windows open them with
// new_window and close them again before they end.
class main_window_commands : public g_t::test::main_window_test_t {
 protected:
  void SetUp() override {
    // The window is static, so the first test to run makes it and the later fixtures find it
    // already there.
    if (!w) w = new_window();
    w->change_layout(0);
    w->info_window->hide();
    w->info_window->text.clear();
  }
  // SendMessageW comes back only when the handler has finished, so effects can be checked on the
  // next line. The tests read 1 as a command the window handled itself and 0 as one that went on
  // to the panes.
  static LRESULT send(WPARAM id) { return ::SendMessageW(w->get_handle(), WM_COMMAND, id, 0); }
  // Returns a copy of the list, so a caller can close windows while it walks the result without
  // disturbing its own loop.
  static std::vector<main_window_t*> windows_in_use() {
    std::vector<main_window_t*> in_use;
    for (main_window_t* x : *main_window_t::get_list())
      if (x->window_state == main_window_t::state_in_use) in_use.push_back(x);
    return in_use;
  }
  // Spares and windows still being built are left alone, because windows_in_use has already
  // filtered them out.
  static void close_all_but(const std::vector<main_window_t*>& keep) {
    for (main_window_t* x : windows_in_use())
      if (std::find(keep.begin(), keep.end(), x) == keep.end()) close(x);
  }
  // A row that opens a submenu is written as 0 whatever its own id, so a whole menu can be
  // compared with one list of numbers.
  static std::vector<int> row_ids(const popupmenu_t* menu) {
    std::vector<int> ids;
    for (const popupmenu_t::item_t& item : menu->items) ids.push_back(item.sub ? 0 : item.id);
    return ids;
  }
  static popupmenu_t* menu_of(g_t::menubar_t* bar, int index) { return bar->items[index].pm; }

  static inline main_window_t* w = nullptr;
};

TEST_F(main_window_commands, the_main_menu_holds_the_window_rows_in_order_and_the_mode_menu_the_two_pins) {
  const g_t::language_t* texts = g_t::language_t::inst();
  for (g_t::menubar_t* bar : w->menubars()) {
    ASSERT_GE(bar->items.size(), 2u);
    popupmenu_t* main_menu = menu_of(bar, 0);
    // The 0 at index 5 is the languages submenu; the tests reach it as items[5].sub, so a row
    // added before it moves that index.
    EXPECT_EQ(row_ids(main_menu), (std::vector<int>{35, -1, 7, -1, 10, 0, 33, 9, -1, 8}));
    // The Japanese strings are lookup keys, not the expected captions: both sides go through
    // get_text, so the check holds for whichever language is loaded. Ids missing from the map are
    // skipped.
    const std::map<int, const wchar_t*> texts_of = {{35, L"新しいウィンドウ"}, {7, L"ウィンドウを閉じる"}, {10, L"設定"},
                                                   {33, L"シェル通知を受け取る"}, {9, L"バージョン情報"},
                                                   {8, L"アプリケーションを終了"}};
    for (const popupmenu_t::item_t& item : main_menu->items) {
      if (item.sub) {
        EXPECT_EQ(item.text, L"languages");
      }
      if (texts_of.count(item.id)) {
        EXPECT_EQ(item.text, texts->get_text(texts_of.at(item.id)));
      }
    }
    // No language file beside the tests: the languages submenu is empty.
    EXPECT_TRUE(main_menu->items[5].sub->items.empty());

    // The mode menu is the bar's last; the pane's own switch rows may come before the pins.
    popupmenu_t* mode_menu = bar->items.back().pm;
    const std::vector<int> ids = row_ids(mode_menu);
    // Guards the end() - 2 below, which would step before the start of a shorter list.
    ASSERT_GE(ids.size(), 2u);
    ASSERT_EQ(std::vector<int>(ids.end() - 2, ids.end()), (std::vector<int>{15, 16}));
    EXPECT_EQ(mode_menu->items[ids.size() - 2].image, 26);
    EXPECT_EQ(mode_menu->items[ids.size() - 1].image, 35);
  }
}

TEST_F(main_window_commands, check_marks_follow_the_layout_and_the_pins_are_unavailable_in_the_bare_layouts) {
  // The panes' own switch rows, as their mode menus will hold them.
  const int switches[3][3] = {{1001, 1002, 1003}, {2001, 2002, 2003}, {3001, 3002, 3003}};
  // The bars come in the same order as the rows of `switches`, so bars[1] gets 2001 to 2003. The
  // pointers are taken once and used across the layout changes.
  std::vector<g_t::menubar_t*> bars = w->menubars();
  for (int b = 0; b < 3; ++b)
    for (int id : switches[b]) {
      // The rows go in behind the two pins, which lets the end of the test cut them off by size.
      popupmenu_t::item_t row;
      row.id = id;
      row.text = L"switch";
      menu_of(bars[b], 1)->items.push_back(row);
    }
  struct case_t {
    int layout;
    int checked;  // the switch row checked: 0 file list, 1 viewer, 2 player
    bool bare;
  };
  // Layouts 2 and 3 check the viewer's row, 4 and 5 the player's, 0 and 1 the file list's; 3 and 5
  // are the bare ones. Layout 0 comes last, so the loop ends in the layout SetUp starts from.
  for (const case_t& c : {case_t{2, 1, false}, case_t{3, 1, true}, case_t{4, 2, false}, case_t{5, 2, true},
                          case_t{1, 0, false}, case_t{0, 0, false}}) {
    // Each bar must show the same single mark. With layout 4, rows 1003, 2003 and 3003 have state
    // 1 and the other six have 0.
    w->change_layout(c.layout);
    for (int b = 0; b < 3; ++b) {
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(bars[b]->get_pm_item(switches[b][k])->state, k == c.checked ? 1 : 0) << c.layout << " " << b;
      // A row's state is 1 when checked, 0 when unchecked and -1 when unavailable.
      const int tree = bars[b]->get_pm_item(15)->state, playlist = bars[b]->get_pm_item(16)->state;
      if (c.bare) {
        EXPECT_EQ(tree, -1) << c.layout;
        EXPECT_EQ(playlist, -1) << c.layout;
      } else {
        // The pins are stored per layout, so the expected mark is read from the entry of the
        // layout just chosen.
        EXPECT_EQ(tree, w->layouts[c.layout].tree_pin ? 1 : 0) << c.layout;
        EXPECT_EQ(playlist, w->layouts[c.layout].playlist_pin ? 1 : 0) << c.layout;
      }
    }
  }
  // In a bare layout the pin commands change nothing.
  const bool pinned = w->layouts[5].tree_pin;
  EXPECT_EQ(send(15), 1);
  EXPECT_EQ(w->layouts[5].tree_pin, pinned);
  w->change_layout(0);
  const bool was = w->layouts[0].tree_pin;
  EXPECT_EQ(send(15), 1);
  EXPECT_NE(w->layouts[0].tree_pin, was);
  for (g_t::menubar_t* bar : bars) EXPECT_EQ(bar->get_pm_item(15)->state, w->layouts[0].tree_pin ? 1 : 0);
  EXPECT_EQ(send(15), 1);
  // Keeps the first two rows, the pins, and drops the three added ones. This counts on the mode
  // menu having held just the pins when the test began.
  for (int b = 0; b < 3; ++b) menu_of(bars[b], 1)->items.resize(2);
}

TEST_F(main_window_commands, the_player_commands_reach_the_player_pane) {
  g_t::player_window_t* player = w->player_window.get();
  g_t::trackbar_t* volume = player->tool->volume.get();
  // A known start at 100 makes the steps below exact.
  volume->set_pos(100, true, false);
  auto& outputs = player->view->outputs;
  g_t::player_view_t::outputs_t kept;
  // The player's real outputs are set aside, so the mute command acts on the one test output
  // alone.
  kept.swap(outputs);
  outputs.push_back(std::make_unique<player_audio_output_t>(L"Wasapi: test"));
  outputs.back()->selected = true;
  player_audio_output_t* output = outputs.back().get();
  EXPECT_EQ(send(13), 1);
  // One step down is 10: 100 becomes 90.
  EXPECT_EQ(volume->pos, 90);
  EXPECT_EQ(send(12), 1);
  // The first step up takes 90 back to 100 and the second must stop there, so this also checks the
  // upper limit.
  EXPECT_EQ(send(12), 1);
  EXPECT_EQ(volume->pos, 100);
  EXPECT_EQ(send(14), 1);
  EXPECT_EQ(output->mute, 1u);
  EXPECT_EQ(send(14), 1);
  EXPECT_EQ(output->mute, 0u);
  // Gives the player its real outputs back. The test output moves into `kept` and is destroyed
  // with it, after which `output` must not be used.
  outputs.swap(kept);
}

TEST_F(main_window_commands, play_pause_and_unknown_ids_go_to_the_visible_tree_and_playlist_and_the_pane_of_the_layout) {
  // Both pins are set in the layout data first; the two apply calls then bring the windows into
  // line with it, and the assertions make sure both panes are visible before anything is counted.
  w->layouts[0].tree_pin = w->layouts[0].playlist_pin = true;
  w->apply_tree_pin();
  w->apply_playlist_pin();
  ASSERT_TRUE(::IsWindowVisible(w->f_tree_window->hwnd()));
  ASSERT_TRUE(::IsWindowVisible(w->playlist_window->hwnd()));
  for (int id : {11, 600}) {
    // New recorders for each id, so the counts start at zero every round.
    command_recorder_t tree(w->f_tree_window->hwnd()), playlist(w->playlist_window->hwnd()),
        filelist(w->filelist_window->hwnd()), player(w->player_window->hwnd());
    EXPECT_EQ(send(id), 0) << id;
    EXPECT_EQ(tree.count(id), 1) << id;
    EXPECT_EQ(playlist.count(id), 1) << id;
    EXPECT_EQ(filelist.count(id), 1) << id;
    EXPECT_EQ(player.count(id), 0) << id;
  }
  // Layout 4 shows the player, so the same command now has to reach the player and pass the file
  // list by.
  w->change_layout(4);
  command_recorder_t player(w->player_window->hwnd()), filelist(w->filelist_window->hwnd());
  send(11);
  EXPECT_EQ(player.count(11), 1);
  EXPECT_EQ(filelist.count(11), 0);
}

TEST_F(main_window_commands, an_external_command_slot_without_a_template_does_nothing_and_is_handled) {
  g_t::config_params_t* config = g_t::config_params_t::inst();
  // A terminator in the first place makes the slot's text empty.
  config->commands[3][1][0] = L'\0';
  command_recorder_t filelist(w->filelist_window->hwnd());
  // The slot commands start at id 17, so slot 3 is id 20. The result is 1 though nothing ran,
  // which keeps the command from being passed on to the panes.
  EXPECT_EQ(send(17 + 3), 1);
  EXPECT_EQ(filelist.total(), 0);
}

TEST_F(main_window_commands, shell_notifications_flip_the_setting_and_its_mark_in_every_bar_of_every_window) {
  main_window_t* other = new_window();
  g_t::config_params_t* config = g_t::config_params_t::inst();
  const int before = config->change_notify;
  // Two rounds flip the setting and flip it back. From 0 it goes to 1 and then to 0, so the test
  // leaves the setting as it found it.
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(send(33), 1);
    const int now = round == 1 ? !before : before;
    EXPECT_EQ(config->change_notify != 0, now != 0);
    // The command is sent to `w` alone, yet the marks in the other window have to change too,
    // since the setting is shared by all windows.
    for (main_window_t* x : {w, other})
      for (g_t::menubar_t* bar : x->menubars()) EXPECT_EQ(bar->get_pm_item(33)->state, now ? 1 : 0);
  }
  close(other);
}

TEST_F(main_window_commands, a_language_row_is_checked_alone_in_every_bar) {
  const int first = g_t::command_id::language_first;
  for (g_t::menubar_t* bar : w->menubars()) {
    popupmenu_t* languages = menu_of(bar, 0)->items[5].sub;
    for (int k = 0; k < 3; ++k) {
      popupmenu_t::item_t row;
      row.id = first + k;
      // Row 0 starts out checked, so the test sees the old mark being cleared as well as the new
      // one being set.
      row.state = k == 0 ? 1 : 0;
      languages->items.push_back(row);
    }
  }
  w->check_language(first + 2);
  for (g_t::menubar_t* bar : w->menubars()) {
    popupmenu_t* languages = menu_of(bar, 0)->items[5].sub;
    EXPECT_EQ(languages->items[0].state, 0);
    EXPECT_EQ(languages->items[1].state, 0);
    EXPECT_EQ(languages->items[2].state, 1);
    // Empties the submenu again, as the main menu test expects to find it.
    languages->items.clear();
  }
  // The new-window command keeps its id, apart from the languages.
  EXPECT_FALSE(g_t::command_id::in_range(g_t::command_id::new_window, first, g_t::command_id::language_last));
}

// Real clicks, as a person makes them: the left button pressed and let go at a screen point.
void click_at(POINT p) {
  ::SetCursorPos(p.x, p.y);
  // The button events carry no position: they land wherever SetCursorPos has just put the pointer.
  // SendInput only queues them, so the caller has to let the message loop run before it sees a
  // result.
  INPUT press[2] = {{INPUT_MOUSE}, {INPUT_MOUSE}};
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &press[0], sizeof(INPUT));
  ::SendInput(1, &press[1], sizeof(INPUT));
}

// Whether `above` is above `below` in the order of the top-level windows.
bool is_above(HWND above, HWND below) {
  // GW_HWNDNEXT steps downwards through the z-order and gives null at the bottom. The walk starts
  // below `above`, so a window never counts as above itself.
  for (HWND h = ::GetWindow(above, GW_HWNDNEXT); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (h == below) return true;
  return false;
}

// "設定" clicked where the menu lies over the folder tree: the settings window comes up in front of its
// main window and stays there with the keys. The tree, under the pointer once the menu has gone, took the
// focus on the mouse's move and so activated its main window, which came up over the new settings window.
// The settings window is owned by its main window, which Windows keeps it above; Wine keeps no owned
// window above its owner, so there the ownership and the focus are seen.
TEST_F(main_window_commands, the_settings_window_chosen_over_the_folder_tree_stays_in_front_of_its_main_window) {
  HWND frame = w->get_handle();
  ::SetForegroundWindow(frame);
  // Injected clicks go to whatever lies under the pointer on the real desktop, so the test waits
  // until this window has come to the front.
  ASSERT_TRUE(run_until([&] { return ::GetForegroundWindow() == frame; }));
  g_t::menubar_t* bar = w->filelist_window->menubar.get();
  RECT title = {};
  // The title's rectangle is relative to the bar, while the pointer is set in screen coordinates;
  // the mapping below turns one into the other.
  bar->get_rect(0, &title);
  ::MapWindowPoints(bar->hwnd(), nullptr, reinterpret_cast<POINT*>(&title), 2);
  click_at({(title.left + title.right) / 2, (title.top + title.bottom) / 2});
  popupmenu_t* menu = menu_of(bar, 0);
  // The handle is tested first, so a menu whose window has not been made yet simply counts as not
  // open.
  ASSERT_TRUE(run_until([&] { return menu->handle && ::IsWindowVisible(menu->hwnd()); })) << "the main menu opens";
  // The search has no end check and relies on the settings row being in the menu; in the order the
  // first test fixes, it stops at row 4.
  int row = 0;
  while (menu->items[row].id != g_t::command_id::settings) ++row;
  const RECT menu_rect = screen_rect(menu->hwnd()), tree = screen_rect(w->f_tree_window->view->hwnd());
  // A point 8 pixels in from the menu's left edge, at half the row's height.
  POINT at = {menu_rect.left + 8, menu_rect.top + menu->get_y(row) + menu->get_stride(row) / 2};
  // If the row lay elsewhere, the tree would never be under the pointer and the test would pass
  // without trying anything.
  ASSERT_TRUE(::PtInRect(&tree, at)) << "the row lies over the tree at " << at.x << "," << at.y;
  ::SetCursorPos(at.x, at.y);
  // The predicate never holds, so this is a plain wait of 200 ms with the loop running, and its
  // result is ignored.
  run_until([] { return false; }, 200);  // the row is hovered
  click_at(at);
  // The first settings window of the program takes long to build under a loaded machine.
  ASSERT_TRUE(run_until([] { return g_t::config_window_t::current() != nullptr; }, 120000));
  g_t::config_window_t* settings = g_t::config_window_t::current();
  // The pointer moves on over the tree, as a hand's does; the settings window is put beside the tree
  // first, where it does not cover the pointer.
  ::SetWindowPos(settings->hwnd(), nullptr, tree.right + 8, tree.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetCursorPos(at.x, at.y);
  // With no absolute flag the move is relative: one pixel to the right, enough to bring the tree a
  // real mouse move after the menu has gone.
  INPUT move = {INPUT_MOUSE};
  move.mi.dwFlags = MOUSEEVENTF_MOVE;
  move.mi.dx = 1;
  ::SendInput(1, &move, sizeof move);
  g_t::test::pump_messages(500);  // the tree's move and its deferred focus, which predicate loops leave queued
  EXPECT_EQ(::GetWindow(settings->hwnd(), GW_OWNER), frame);
  EXPECT_NE(::GetFocus(), w->f_tree_window->view->hwnd()) << "the pointer's passing took the keys for the tree";
  EXPECT_NE(::GetActiveWindow(), frame);
  if (!g_t::running_under_wine())
    EXPECT_TRUE(is_above(settings->hwnd(), frame)) << "the main window came up over the settings window";
  ::SendMessageW(settings->hwnd(), WM_CLOSE, 0, 0);
}

TEST_F(main_window_commands, the_version_box_names_the_version) {
  // Has to be in place before the command: the send is synchronous, so no later line could close a
  // box that is holding it up.
  window_closer_t closer(L"Version");
  EXPECT_EQ(send(9), 1);
  EXPECT_EQ(closer.text(), L"velkin player ver. 0.934");
}

TEST_F(main_window_commands, the_settings_command_makes_the_one_settings_window_then_raises_it) {
  // The tests share one program, so an earlier one that left a settings window open would show up
  // here.
  EXPECT_EQ(g_t::config_window_t::current(), nullptr);
  EXPECT_EQ(send(10), 1);
  g_t::config_window_t* settings = g_t::config_window_t::current();
  ASSERT_NE(settings, nullptr);
  wchar_t name[64] = {};
  ::GetClassNameW(settings->hwnd(), name, 64);
  EXPECT_STREQ(name, L"config_window_t");
  EXPECT_TRUE(::IsWindowVisible(settings->hwnd()));

  // Minimised, the next command restores the same window, also when another main window asks, and goes
  // on to the panes.
  command_recorder_t filelist(w->filelist_window->hwnd());
  ::ShowWindow(settings->hwnd(), SW_MINIMIZE);
  // The result is 0 here, not 1 as when the window was built: raising an existing one lets the
  // command go on to the panes, which the file list's count confirms.
  EXPECT_EQ(send(10), 0);
  EXPECT_EQ(g_t::config_window_t::current(), settings);
  EXPECT_FALSE(::IsIconic(settings->hwnd()));
  EXPECT_TRUE(::IsWindowVisible(settings->hwnd()));
  EXPECT_EQ(filelist.count(10), 1);
  main_window_t* second = new_window();
  ::SendMessageW(second->get_handle(), WM_COMMAND, 10, 0);
  EXPECT_EQ(g_t::config_window_t::current(), settings);
  // Asking from the second window raises the settings window but does not hand it over; it still
  // belongs to `w`.
  EXPECT_EQ(settings->mw, w);
  close(second);
  // Closing it destroys it; the next command builds a new one.
  ::SendMessageW(settings->hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(g_t::config_window_t::current(), nullptr);
  // Looks for the window itself by class and title, so a cleared pointer alone would not be enough
  // to pass.
  EXPECT_EQ(::FindWindowW(L"config_window_t", L"config"), nullptr);
  send(10);
  settings = g_t::config_window_t::current();
  ASSERT_NE(settings, nullptr);

  // It goes with the window that made it.
  main_window_t* maker = new_window();
  // The one open now was made by `w`. It has to go first, or the command would only raise it and
  // `maker` would own nothing.
  delete settings;
  ::SendMessageW(maker->get_handle(), WM_COMMAND, 10, 0);
  ASSERT_NE(g_t::config_window_t::current(), nullptr);
  EXPECT_EQ(g_t::config_window_t::current()->mw, maker);
  // With two spares, closing the maker destroys it.
  wait_for_spare();
  // Builds up two spares: a spare is waited for after this window is opened, and closing the
  // window adds another. With fewer, closing `maker` could keep it as a spare, and its settings
  // window's end would not be tested.
  main_window_t* other = new_window();
  wait_for_spare();
  close(other);
  ASSERT_EQ(count_state(main_window_t::state_spare), 2);
  close(maker);
  // The destruction is not finished when close returns, so the test waits for the window to leave
  // the list.
  EXPECT_TRUE(run_until([maker] { return !in_list(maker); }));
  EXPECT_EQ(g_t::config_window_t::current(), nullptr);
}

TEST_F(main_window_commands, the_settings_panes_relay_out_every_window_in_use_and_never_the_spare) {
  main_window_t* second = new_window();
  wait_for_spare();
  main_window_t* spare = first_in_state(main_window_t::state_spare);
  ASSERT_NE(spare, nullptr);
  const int spare_dpi = spare->get_dpi();
  const int monitor = g_t::dpi_t::inst()->get_dpi(w->get_handle());
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  struct case_t {
    int dpi, is_abs, effective;
  };
  // An absolute value is used as it stands, a relative one is scaled by the monitor's over 96.
  // With a monitor at 120, a relative 144 gives 144 * 120 / 96 = 180, and a relative 96 gives the
  // monitor's own 120. That last case also leaves the windows at their normal size.
  for (const case_t& c : {case_t{120, 1, 120}, case_t{144, 0, 144 * monitor / 96}, case_t{96, 0, monitor}}) {
    settings->dpi = c.dpi;
    settings->is_dpi_abs = c.is_abs;
    g_t::main_windows_t::inst()->change_dpi();
    EXPECT_EQ(w->get_dpi(), c.effective) << c.dpi << (c.is_abs ? " absolute" : " relative");
    EXPECT_EQ(second->get_dpi(), c.effective) << c.dpi;
    // The spare keeps the value it had before the loop through all three cases.
    EXPECT_EQ(spare->get_dpi(), spare_dpi) << c.dpi;
  }
  settings->is_dpi_abs = 0;

  // A binding added for the settings command shows in the menus of both windows in use; the menus read
  // the bindings as the program lets them.
  auto saved_reader = g_t::g_setting_keys;
  g_t::g_setting_keys = [] {
    g_t::config_params_t* params = g_t::config_params_t::inst();
    return g_t::key_bindings_t{params->keys, params->keys_size};
  };
  const int saved_size = settings->keys_size;
  g_t::key_t binding;
  binding.command = 10;
  binding.message = WM_KEYDOWN;
  binding.subcode = VK_F12;
  binding.ctrl = 1;
  // Moves every binding up one place to free slot 0. Copying from the back is needed because the
  // ranges overlap, and the array must have room for one entry more than it holds.
  std::copy_backward(settings->keys, settings->keys + saved_size, settings->keys + saved_size + 1);
  settings->keys[0] = binding;
  settings->keys_size = saved_size + 1;
  // The menu rows hold ready-made shortcut text, so a changed binding appears only after this
  // call.
  g_t::main_windows_t::inst()->update_shortcut();
  wchar_t text[g_t::key_text_capacity];
  // The expected text comes from the binding's own formatter, which spares the test from spelling
  // out how Ctrl and F12 are written.
  binding.to_str(text);
  for (main_window_t* x : {w, second}) {
    const popupmenu_t* main_menu = menu_of(x->filelist_window->menubar.get(), 0);
    for (const popupmenu_t::item_t& item : main_menu->items)
      if (item.id == 10) EXPECT_EQ(item.shortcut, text);
  }
  // Moves the bindings down over slot 0, front to back this time because the target lies before
  // the source. The last slot then still holds a duplicate, which the next line clears.
  std::copy(settings->keys + 1, settings->keys + saved_size + 1, settings->keys);
  settings->keys[saved_size] = g_t::key_t{};
  settings->keys_size = saved_size;
  // Runs while the test's reader is still installed, so the menus are rebuilt from the restored
  // bindings.
  g_t::main_windows_t::inst()->update_shortcut();
  g_t::g_setting_keys = saved_reader;
  close(second);
}

TEST_F(main_window_commands, the_thread_count_reaches_the_file_list_of_every_window_the_spare_included) {
  main_window_t* second = new_window();
  wait_for_spare();
  main_window_t* spare = first_in_state(main_window_t::state_spare);
  ASSERT_NE(spare, nullptr);
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  const int saved = settings->filelist_threads_size;
  // Going from 2 to 16 and then to 8 covers both adding threads and taking some away.
  for (int count : {2, 16, 8}) {
    settings->filelist_threads_size = count;
    g_t::main_windows_t::inst()->update_threads_size();
    for (main_window_t* x : {w, second, spare})
      EXPECT_EQ(x->filelist_window->view->load_thumb_threads.size(), static_cast<size_t>(count)) << count;
  }
  settings->filelist_threads_size = saved;
  close(second);
}

TEST_F(main_window_commands, the_ignored_extensions_reach_every_player_view_the_spare_included_and_skip_a_window_mid_build) {
  main_window_t* second = new_window();
  // A window mid-build has not made its player yet; this one stands in for it while its player is away.
  main_window_t* building = new_window();
  wait_for_spare();
  main_window_t* spare = first_in_state(main_window_t::state_spare);
  ASSERT_NE(spare, nullptr);
  // With the player moved out, `building` holds a null player_window. If update_ignore_exts did
  // not skip windows in the building state, it would go through that null pointer.
  std::unique_ptr<g_t::player_window_t> not_yet = std::move(building->player_window);
  const int building_state = building->window_state;
  building->window_state = main_window_t::state_building;
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  const std::wstring saved = settings->player_ignore_exts;
  settings->player_ignore_exts = L".iso;.img";
  g_t::main_windows_t::inst()->update_ignore_exts();
  // The one setting string is split at the semicolon into two entries, each keeping its dot.
  for (main_window_t* x : {w, second, spare})
    EXPECT_EQ(x->player_window->view->ignore_exts, (std::vector<std::wstring>{L".iso", L".img"}));
  // The player and the state go back before the next update, so this window is an ordinary one
  // again when the saved list is handed out and when it is closed.
  building->player_window = std::move(not_yet);
  building->window_state = building_state;
  settings->player_ignore_exts = saved;
  g_t::main_windows_t::inst()->update_ignore_exts();
  close(building);
  close(second);
}

TEST_F(main_window_commands, the_filter_profile_menus_of_every_player_in_use_follow_the_profile_list) {
  main_window_t* second = new_window();
  g_t::config_params_t* settings = g_t::config_params_t::inst();
  std::vector<std::unique_ptr<g_t::ds_filter_t>> saved = std::move(settings->ds_filters);
  // A vector that has been moved from is valid but its contents are unspecified, so it is cleared
  // before the test profiles go in.
  settings->ds_filters.clear();
  settings->ds_filters.push_back(std::make_unique<g_t::ds_filter_t>(g_t::ds_filter_t{L"first", {}}));
  settings->ds_filters.push_back(std::make_unique<g_t::ds_filter_t>(g_t::ds_filter_t{L"second", {}}));
  g_t::main_windows_t::inst()->update_ds_filter_menu();
  // After a delete the rows are numbered anew: the second profile is picked by the first profile's id.
  settings->ds_filters.erase(settings->ds_filters.begin());
  g_t::main_windows_t::inst()->update_ds_filter_menu();
  for (main_window_t* x : {w, second})
    for (popupmenu_t* menu : {x->player_window->ds_filter_menu, x->player_window->ds_filter_popup}) {
      // One profile is left, and the "none" row ahead of it makes two.
      ASSERT_EQ(menu->items.size(), 2u);
      EXPECT_EQ(menu->items[0].text, L"none");
      EXPECT_EQ(menu->items[1].text, L"second");
      EXPECT_EQ(menu->items[1].id, 3901);
    }
  // The profiles go back before the update, so the menus are rebuilt from the real list.
  settings->ds_filters = std::move(saved);
  g_t::main_windows_t::inst()->update_ds_filter_menu();
  close(second);
}

TEST_F(main_window_commands, close_window_releases_the_window) {
  main_window_t* other = new_window();
  EXPECT_EQ(::SendMessageW(other->get_handle(), WM_COMMAND, 7, 0), 1);
  // Only the loss of the in-use state is checked, because a closed window may be kept as a spare
  // instead of being destroyed.
  EXPECT_NE(other->window_state, main_window_t::state_in_use);
}

TEST_F(main_window_commands, exit_while_transfers_run_says_so_and_goes_on_to_the_panes) {
  command_recorder_t filelist(w->filelist_window->hwnd());
  // Setting the global count by hand makes the program look busy with one transfer, which keeps
  // the exit command from ending it. It goes back to 0 right after the send, as the count is
  // shared by the whole program.
  g_t::async_count = 1;
  EXPECT_EQ(send(8), 0);
  g_t::async_count = 0;
  EXPECT_EQ(w->info_window->text, L"ファイルの操作中です");
  EXPECT_EQ(filelist.count(8), 1);
  EXPECT_EQ(w->window_state, main_window_t::state_in_use);
}

TEST_F(main_window_commands, new_window_opens_one_at_the_namespace_root_and_fails_with_16_windows) {
  // Starts from a known pair of windows, so leftovers from other tests do not use up the 16
  // places.
  close_all_but({keeper, w});
  std::vector<main_window_t*> before = windows_in_use();
  EXPECT_EQ(send(35), 1);
  // The command returns before the new window is in use, so the test waits for the count to grow
  // by one.
  ASSERT_TRUE(run_until([&] { return windows_in_use().size() == before.size() + 1; }));
  main_window_t* made = nullptr;
  // The command does not say which window it opened; it is the one missing from the list taken
  // beforehand.
  for (main_window_t* x : windows_in_use())
    if (std::find(before.begin(), before.end(), x) == before.end()) made = x;
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(run_until([made] { return ::IsWindowVisible(made->get_handle()) != FALSE; }));
  EXPECT_EQ(made->layout, 0);
  EXPECT_EQ(std::wstring(made->filelist_window->view->path.path.c_str()), std::wstring(make(L"").path.c_str()));

  std::vector<main_window_t*> opened = {made};
  // Opens windows until new_window gives null, which is how it reports that there is no place
  // left.
  for (main_window_t* x; (x = new_window());) {
    opened.push_back(x);
    // Lets a spare that is being built finish before the next window is asked for.
    run_until([] { return !g_t::g_spare_build; });
  }
  ASSERT_EQ(main_window_t::get_free_id(), -1);
  const size_t full = windows_in_use().size();
  // The result is 1 even though no window can open; the failure shows only in the info window, a
  // little later.
  EXPECT_EQ(send(35), 1);
  EXPECT_TRUE(run_until([] { return w->info_window->text == L"失敗しました"; }));
  EXPECT_EQ(windows_in_use().size(), full);
  // Frees the places again, since later tests open windows of their own.
  close_all_but({keeper, w});
}

TEST_F(main_window_commands, the_open_dialog_commands_fail_when_the_dialog_is_cancelled) {
  for (int id : {3, 4, 5, 6}) {
    w->info_window->hide();
    // SetUp cleared the text only once for the test. Without this, the notice left by the previous
    // id would satisfy the wait below at once.
    w->info_window->text.clear();
    window_closer_t closer(nullptr, w->get_handle());
    EXPECT_EQ(send(id), 1) << id;
    EXPECT_TRUE(run_until([] { return w->info_window->text == L"失敗しました"; }, 30000)) << id;
    EXPECT_TRUE(closer.closed()) << id;
    EXPECT_EQ(w->layout, 0) << id;
  }
}

// A child of the toolkit's window pattern in window `w` whose handler throws on a posted message.
class throwing_child_t : public g_t::toolkit_window_t {
 public:
  static constexpr UINT msg_throw = WM_APP + 40, msg_log = WM_APP + 41;
  explicit throwing_child_t(main_window_t* mw) {
    // Set before the window is created, because creation already sends messages to the handler.
    wid = mw->id;
    create_child(L"throwing_child_t", mw->get_handle());
  }
  // Destroys the window while this class is still whole; in the base destructor, messages would no
  // longer reach the override below.
  ~throwing_child_t() override { destroy(); }
  int logged = 0;

 protected:
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam) override {
    // Leaves before the base handler is called, whereas a logged message is counted and then
    // passed on to it.
    if (message == msg_throw) throw std::runtime_error("child handler failed");
    if (message == msg_log) ++logged;
    return toolkit_window_t::on_message(message, wparam, lparam);
  }
};

TEST_F(main_window_commands, a_toolkit_child_that_throws_shows_the_notice_in_its_own_window) {
  // The last two checks tell the windows apart by their notices, which works only if they are two
  // different windows.
  ASSERT_NE(w, keeper);
  keeper->info_window->hide();
  keeper->info_window->text.clear();
  throwing_child_t child(w);
  ::PostMessageW(child.hwnd(), throwing_child_t::msg_throw, 0, 0);
  ::PostMessageW(child.hwnd(), throwing_child_t::msg_log, 0, 0);
  // The second message was posted behind the first, so counting it shows that the loop went on
  // after the exception.
  EXPECT_TRUE(run_until([&] { return child.logged == 1; }));
  EXPECT_EQ(w->info_window->text, L"失敗しました");
  EXPECT_EQ(keeper->info_window->text, L"");
}

}  // namespace
