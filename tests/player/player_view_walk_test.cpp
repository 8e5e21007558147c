// The player view's openers, poll and playlist walks in a main window, against the recording stand-in
// of the playback program, on a small tree in the window's own playlist node; what the window's other
// panes see of the playing entry, and the view's focus.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/set_focus.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "filesys/playlist/pl_window_links.h"
#include "panes/playlist/playlist_tool_window.h"
#include "panes/playlist/playlist_view.h"
#include "panes/playlist/playlist_window.h"
#include "player/pane/ds_graph_viewer.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"

namespace {

using g_t::path_t;
using g_t::pl_item_t;
using g_t::player_view_t;
using codes_t = std::vector<uint32_t>;

class player_view_walk : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    run = new player_test::stand_in_box_t("pvwalk");
    player_view_t::process_t::set_options(run->options(10));
    // Four bytes are enough content, because position, duration and state come from the script and
    // not from the file.
    for (const wchar_t* name : {L"a.wav", L"b.wav", L"c.wav", L"m.wav"})
      g_t::test::write_file_bytes(run->box.dir() + name, "RIFF");
    ::CreateDirectoryW((run->box.dir() + L"folder").c_str(), nullptr);
    for (const wchar_t* name : {L"1.wav", L"2.wav"}) g_t::test::write_file_bytes(run->box.dir() + L"folder\\" + name, "RIFF");
    g_t::config_params_t::inst()->with_lock([](g_t::config_params_t& c) {
      c.player_pic_time = 400;
      c.player_ds_filter = L"";
    });
  }
  static void TearDownTestSuite() {
    // The view is stopped while the box still exists, since its playback processes belong to that
    // box.
    stop_view();
    delete run;
    run = nullptr;
  }
  void SetUp() override { stop_view(); }

  // Stops playback inside a window operation, then pumps until the prepared processes being let go
  // are gone. Without that wait a leftover release could run into the next case's process counts.
  static void stop_view() {
    run_op(keeper, [] { view()->stop(false, true); });
    run_until([] { return view()->pending_preload_releases == 0; });
  }
  static player_view_t* view() { return keeper->player_window->view.get(); }
  static path_t file(const std::wstring& name) { return make(run->box.dir() + name); }
  static pl_item_t* own() { return g_t::filesys_t::inst()->pl_root->temp[keeper->id]; }

  // A list node below the window's own node with entries for the files; the list, held by the tree.
  static pl_item_t* add_list(const wchar_t* name, std::vector<std::wstring> files) {
    std::vector<path_t> paths;
    for (const std::wstring& f : files) paths.push_back(file(f));
    return main_window_test_t::add_list(name, paths);
  }
  // Maps a null node to "(none)", so a table can state "the walk ended" as an ordinary expected
  // string.
  static std::wstring name_of(pl_item_t* node) { return node ? node->name.c_str() : L"(none)"; }

  static player_test::stand_in_box_t* run;
};

player_test::stand_in_box_t* player_view_walk::run = nullptr;

TEST_F(player_view_walk, walks_follow_play_modes_skips_and_shuffle_orders) {
  pl_item_t* list = add_list(L"L", {L"a.wav", L"b.wav", L"c.wav"});
  pl_item_t* after = add_list(L"M", {L"m.wav"});
  pl_item_t* a = list->children[0];
  pl_item_t* b = list->children[1];
  pl_item_t* c = list->children[2];
  // The mode numbers read as in the case names: 0 goes on, 1 stops, 2 repeats and 3 skips.
  // `b_mode` is the entry mode of b.wav; the other entries keep theirs throughout.
  struct case_t {
    const char* what;
    pl_item_t* from;
    g_t::pl_play_mode_t list_mode, b_mode;
    bool ignore_play_mode;
    std::wstring expected;
  } cases[] = {
      {"the following entry", a, 0, 0, false, L"b.wav"},
      {"an entry in skip mode is passed over", a, 0, 3, false, L"c.wav"},
      {"the end of a list in next mode goes on in the following list", c, 0, 0, false, L"m.wav"},
      {"the end of a list in repeat mode answers the list", c, 2, 0, false, L"L"},
      {"the end of a list in stop mode ends the walk", c, 1, 0, false, L"(none)"},
      {"an entry in repeat mode answers itself", b, 0, 2, false, L"b.wav"},
      {"\"next\" passes an entry in repeat mode", b, 0, 2, true, L"c.wav"},
  };
  for (const case_t& k : cases) {
    SCOPED_TRACE(k.what);
    list->play_mode = k.list_mode;
    b->play_mode = k.b_mode;
    pl_item_t* found = nullptr;
    ASSERT_EQ(run_op(keeper, [&] { found = view()->next_item_async(k.from, true, k.ignore_play_mode, false); }), "done");
    EXPECT_EQ(name_of(found), k.expected);
    // The walk hands its result over with a reference that the caller must release; a walk that
    // ended gives null and nothing to release.
    if (found) found->release();
  }
  // Both modes go back to 0, so that the order numbers alone decide the shuffled walks below.
  list->play_mode = b->play_mode = 0;

  // Shuffle: the walk follows the order numbers; past the last one the list is reshuffled, except when
  // the walk only prepares the next item.
  list->is_shuffle = 1;
  // The numbers give the order b, a, c, which differs from the list order: after b (10) comes a
  // (20), where an unshuffled walk would answer c.
  a->shuffle_order = 20, b->shuffle_order = 10, c->shuffle_order = 30;
  pl_item_t* found = nullptr;
  ASSERT_EQ(run_op(keeper, [&] { found = view()->next_item_async(b, true, false, false); }), "done");
  EXPECT_EQ(name_of(found), L"a.wav");
  found->release();
  // c holds the highest number, 30, so the list is used up and the walk goes on to m.wav in the
  // next list. The last argument marks a walk that only prepares, which must leave the three
  // numbers alone.
  ASSERT_EQ(run_op(keeper, [&] { found = view()->next_item_async(c, true, false, true); }), "done");
  EXPECT_EQ(name_of(found), L"m.wav");
  found->release();
  EXPECT_EQ(std::vector<int>({a->shuffle_order, b->shuffle_order, c->shuffle_order}), std::vector<int>({20, 10, 30}));
  // The same walk made for real: the answer is again m.wav, but this time the numbers of the list
  // left behind are redrawn.
  ASSERT_EQ(run_op(keeper, [&] { found = view()->next_item_async(c, true, false, false); }), "done");
  EXPECT_EQ(name_of(found), L"m.wav");
  found->release();
  EXPECT_NE(std::vector<int>({a->shuffle_order, b->shuffle_order, c->shuffle_order}), std::vector<int>({20, 10, 30}))
      << "an exhausted shuffle is drawn again";
  list->is_shuffle = 0;
  remove_list(list);
  remove_list(after);
}

TEST_F(player_view_walk, a_repeat_entry_whose_path_cannot_be_built_ends_the_walk) {
  pl_item_t* list = add_list(L"R", {L"a.wav"});
  pl_item_t* entry = list->children[0];
  {
    // The view's item is exchanged under the program-wide lock. `current_item` owns a reference,
    // hence the extra count. After the swap `entry` holds the view's former item, so the second
    // swap below restores it and gives the added reference back to the test for release.
    g_t::lock_t l(g_t::cs_t::inst());
    entry->unique_name.assign(L"no\\such");  // its playlist path names nothing
    entry->play_mode = g_t::pl_play_repeat;
    entry->ref_count.fetch_add(1);
    std::swap(view()->current_item, entry);
  }
  const std::vector<DWORD> before = run->started();
  // The repeat mode makes the entry its own successor, but no path can be built for it. The
  // operation must end normally, as "done" and not "failed", and start no process.
  EXPECT_EQ(run_op(keeper, [] { view()->next_async(false, false, false); }), "done");
  EXPECT_EQ(run->started().size(), before.size());
  {
    g_t::lock_t l(g_t::cs_t::inst());
    std::swap(view()->current_item, entry);
    entry->release();
  }
  remove_list(list);
}

TEST_F(player_view_walk, two_files_become_two_entries_and_a_still_picture_moves_on_after_its_time) {
  // A script line pairs a command code with its answer. 2 is the position and 3 the duration, both
  // in tenths of a second; 4 is the state, with 2 for running and 1 for paused. A duration of 0 is
  // what makes the item a still picture here.
  run->write_script("2 u32:0\n3 u32:0\n4 u32:2\n");
  path_t a = file(L"a.wav"), b = file(L"b.wav");
  path_t* pair[] = {&a, &b};
  const size_t entries_before = own()->children.size();
  const std::vector<DWORD> before = run->started();
  ASSERT_EQ(run_op(keeper, [&] { view()->set_paths_async(pair, 2); }), "done");
  EXPECT_EQ(own()->children.size(), entries_before + 2);
  EXPECT_EQ(name_of(view()->current_item), L"a.wav");
  const DWORD start = ::GetTickCount();
  ASSERT_TRUE(run_until([] { return name_of(view()->current_item) == L"b.wav"; }, 10000));
  // The limit is below the configured 400 ms because the clock is read after the opener has
  // returned, when part of the picture's time may already have passed.
  EXPECT_GE(::GetTickCount() - start, 300u) << "shown for player_pic_time";
  EXPECT_EQ(run->started().size(), before.size() + 2);
}

TEST_F(player_view_walk, five_equal_running_polls_end_an_item_and_a_paused_one_never_ends) {
  // Both scripts stay at position 10 of 600, far from the end, and differ in the state alone. So
  // it is the unchanged position of a running item that ends it, not reaching the duration.
  struct case_t {
    const char* script;
    bool ends;
  } cases[] = {{"2 u32:10\n3 u32:600\n4 u32:2\n", true}, {"2 u32:10\n3 u32:600\n4 u32:1\n", false}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.script);
    stop_view();
    run->write_script(c.script);
    path_t p = file(L"c.wav");
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    const DWORD pid = view()->process->process_id();
    // An end shows either as no process or as another process id, since the walk may already have
    // started a following item. The paused case uses up the full 3 s, because nothing is expected
    // to happen.
    const bool ended = run_until([&] { return view()->process == nullptr || view()->process->process_id() != pid; }, 3000);
    EXPECT_EQ(ended, c.ends);
  }
}

TEST_F(player_view_walk, the_next_item_is_prepared_once_for_audio_on_wasapi_within_15_s) {
  pl_item_t* list = add_list(L"P", {L"a.wav", L"b.wav"});
  // The time left is duration minus position: 5100 - 5000 = 100 tenths, or 10 s, lies within the
  // 15 s, while 5200 - 5000 gives 20 s and does not. State 1, paused, keeps the unchanging
  // position from ending the item, which would start a process for another reason.
  struct case_t {
    const char* what;
    const char* script;
    size_t prepared;
  } cases[] = {
      {"WASAPI, 10 s left", "2 u32:5000\n3 u32:5100\n4 u32:1\n20 u32:1\n", 1},
      {"WASAPI, 20 s left", "2 u32:5000\n3 u32:5200\n4 u32:1\n20 u32:2\n", 0},
      {"DirectSound, 10 s left", "2 u32:5000\n3 u32:5100\n4 u32:1\n20 u32:0\n", 0},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stop_view();
    run->write_script(c.script);
    path_t p = entry_path(list->children[0]);
    ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    // Taken after the item's own start, so that the difference counts just the prepared processes.
    const std::vector<DWORD> before = run->started();
    // The condition is never met, so this simply pumps messages for 1.5 s. Preparing again at a
    // later poll would show as a count of 2.
    run_until([] { return false; }, 1500);  // several polls
    EXPECT_EQ(run->started().size() - before.size(), c.prepared);
  }
  stop_view();
  remove_list(list);
}

TEST_F(player_view_walk, a_killed_playback_process_is_stopped_at_its_resume_point_and_a_new_start_plays) {
  run->write_script("2 u32:42\n3 u32:600\n4 u32:1\n");
  path_t p = file(L"a.wav");
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
  g_t::handle_t child(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, view()->process->process_id()));
  ASSERT_TRUE(child);
  ::TerminateProcess(child.get(), 1);
  // Nobody tells the view about the death; the test waits for it to notice by itself and drop the
  // process.
  ASSERT_TRUE(run_until([] { return view()->process == nullptr; }, 5000));
  pl_item_t* item = view()->current_item;
  ASSERT_NE(item, nullptr);
  // The resume point is kept on the parent node, as the position last answered (42, or 4.2 s)
  // together with the unique name of the entry it belongs to.
  EXPECT_EQ(item->parent->current_pos, 42u);
  EXPECT_EQ(std::wstring(item->parent->current_name.c_str()), std::wstring(item->unique_name.c_str()));
  // The main window still answers, and the item starts again.
  DWORD_PTR answer = 0;
  EXPECT_TRUE(::SendMessageTimeoutW(keeper->get_handle(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer));
  path_t again = file(L"b.wav");
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(again, 0, false, false, false, -1); }), "done");
  EXPECT_NE(view()->process, nullptr);
}

TEST_F(player_view_walk, a_folder_opened_twice_reuses_its_entry_and_a_failed_entry_is_marked_skip) {
  run->write_script("2 u32:33\n3 u32:600\n4 u32:1\n");
  path_t folder = file(L"folder");
  const size_t entries_before = own()->children.size();
  ASSERT_EQ(run_op(keeper, [&] { view()->set_folder_path_async(folder, true, -1); }), "done");
  ASSERT_NE(view()->current_item, nullptr);
  EXPECT_EQ(name_of(view()->current_item), L"1.wav");
  stop_view();  // records 3.3 s as the resume point
  const std::vector<DWORD> before = run->started();
  ASSERT_EQ(run_op(keeper, [&] { view()->set_folder_path_async(folder, true, -1); }), "done");
  // The count is compared with the one from before the first opening, so two openings together may
  // add one entry.
  EXPECT_EQ(own()->children.size(), entries_before + 1) << "one entry for the folder";
  std::vector<DWORD> now = run->started();
  ASSERT_EQ(now.size(), before.size() + 1);
  DWORD pid = 0;
  // The second opening's process is the one whose id is missing from the earlier snapshot.
  for (DWORD id : now)
    if (std::find(before.begin(), before.end(), id) == before.end()) pid = id;
  for (const std::string& l : run->log(pid)) {
    if (l.rfind("9 ", 0) == 0) {
          // Command 9 opens the path and ends with the start position as a little-endian 32-bit
          // number in hex: 33 tenths is 0x21, logged as 21000000.
          EXPECT_EQ(l.substr(l.size() - 8), "21000000") << "starts at the resume point";
        }
  }

  // A start that fails marks its playlist entry "skip".
  stop_view();
  // Answering 0 to command 9 makes the opening fail, which the operation reports as "failed".
  run->write_script("9 u32:0\n");
  pl_item_t* list = add_list(L"S", {L"c.wav"});
  // The path leads through the playlist, not straight to the file on disk, so the view can tell
  // which entry to mark.
  path_t entry = entry_path(list->children[0]);
  EXPECT_EQ(run_op(keeper, [&] { view()->play_async(entry, 0, false, false, false, -1); }), "failed");
  EXPECT_EQ(list->children[0]->play_mode, g_t::pl_play_skip);
  remove_list(list);
}

TEST_F(player_view_walk, two_quick_nexts_open_one_entry) {
  pl_item_t* list = add_list(L"Q", {L"a.wav", L"b.wav", L"c.wav"});
  run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n");
  path_t p = entry_path(list->children[0]);
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
  // The next item's path answer comes late, so the second "next" arrives while the first still opens.
  run->write_script("9 sleep:400 u32:1\n2 u32:10\n3 u32:600\n4 u32:1\n");
  const std::vector<DWORD> before = run->started();
  // Shared with the queued operations, which may still run after a failed assertion has left this
  // function.
  auto ended = std::make_shared<int>(0);
  {
    g_t::wid_scope_t scope(keeper->id);
    for (int i = 0; i < 2; ++i) {
      g_t::a_sync(1, false) << [ended] {
        // Counting in a destructor covers an operation that is left by an exception too, as one
        // that is cancelled by the other would be.
        struct count_t {
          int& n;
          ~count_t() { ++n; }
        } count{*ended};
        view()->next_async(true, false, false);
      };
    }
  }
  ASSERT_TRUE(run_until([&] { return *ended == 2; }, 20000));
  // One new start, and b.wav as the current item, rule out both a second opening of the same entry
  // and a second step on to c.wav.
  EXPECT_EQ(run->started().size(), before.size() + 1);
  EXPECT_EQ(name_of(view()->current_item), L"b.wav");
  stop_view();
  remove_list(list);
}

TEST_F(player_view_walk, the_playing_entry_leads_a_new_shuffle_and_the_pane_finds_its_row) {
  pl_item_t* list = add_list(L"H", {L"a.wav", L"b.wav", L"c.wav", L"m.wav"});
  // The third entry is chosen so that order 0 cannot simply come from its place in the list.
  pl_item_t* playing = list->children[2];
  run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n");
  path_t p = entry_path(playing);
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
  const int wid = keeper->id;
  EXPECT_EQ(g_t::pl_window_links_t::playing_node(wid), playing);
  // Unlike `playing_node`, this returns the node with a reference of its own, which has to be
  // released.
  pl_item_t* held = g_t::pl_window_links_t::hold_playing_node(wid);
  EXPECT_EQ(held, playing);
  if (held) held->release();

  // A shuffle that passed the playing entry over would put it first one time in four.
  g_t::filesys_t* fs = g_t::filesys_t::inst();
  // Eight rounds leave a wrong shuffle a chance of one in 4^8, or 65536, to pass by luck.
  // `undo_pl` takes each shuffle back before the next.
  for (int i = 0; i < 8; ++i) {
    g_t::wid_scope_t scope(wid);
    fs->set_shuffle_pl_items(&list, 1, true);
    EXPECT_EQ(playing->shuffle_order, 0) << "shuffle " << i;
    fs->undo_pl();
  }

  // "Find the playing item" selects its row in the window's playlist pane.
  g_t::playlist_view_t* rows = keeper->playlist_window->view.get();
  {
    // The entry has a row only while its list is open, so the list is opened and the rows are
    // built again before the search.
    g_t::wid_scope_t scope(wid);
    list->mark_open();
    rows->update_traverse();
  }
  ASSERT_NE(std::find(rows->rows.begin(), rows->rows.end(), playing), rows->rows.end()) << "the entry has a row";
  // Selecting the first row beforehand makes sure that the command moves the selection; the
  // playing entry lies further down, below its list.
  rows->select_item(0);
  ::SendMessageW(keeper->playlist_window->hwnd(), WM_COMMAND, 5026, 0);
  ASSERT_EQ(rows->sel_count, 1);
  EXPECT_EQ(rows->rows[static_cast<size_t>(rows->sel_start)], playing);
  stop_view();
  remove_list(list);
}

TEST_F(player_view_walk, a_new_start_clears_the_find_mark_and_an_open_graph_viewer_draws_the_new_graph) {
  // With no filters the viewer opens on a blank graph, so the corner pixel is white until the new
  // start brings a box.
  view()->ds_graph_items.clear();
  ::SendMessageW(keeper->player_window->hwnd(), WM_COMMAND, 3020, 0);
  ASSERT_NE(view()->ds_graph_viewer, nullptr);
  // The first filter's box has its corner 16 pixels in from the content's edges.
  auto corner = [] { return ::GetPixel(view()->ds_graph_viewer->back_dc.dc.get(), 16, 16); };
  EXPECT_EQ(corner(), RGB(255, 255, 255));
  // Nothing in the program sets the button's check mark yet: set by hand.
  std::vector<g_t::toolbar_t::item_t>& buttons = keeper->playlist_window->pltw->toolbar1->items;
  auto find_button = std::find_if(buttons.begin(), buttons.end(), [](const auto& b) { return b.id == 5026; });
  ASSERT_NE(find_button, buttons.end());
  find_button->state = 1;

  // One source filter named "AB", without pins.
  run->write_script("31 u32:1 u32:2 text:AB fill:2:0 u32:0 u32:0\n2 u32:10\n3 u32:600\n4 u32:1\n");
  path_t p = file(L"a.wav");
  ASSERT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
  ASSERT_EQ(view()->ds_graph_items.size(), 1u);
  EXPECT_EQ(find_button->state, 0);
  EXPECT_TRUE(run_until([&] { return corner() == RGB(0, 0, 0); }, 3000)) << "the viewer still shows the old graph";
  ::SendMessageW(view()->ds_graph_viewer->hwnd(), WM_CLOSE, 0, 0);
  stop_view();
}

TEST_F(player_view_walk, a_click_on_the_view_gives_it_the_keyboard_focus) {
  // The focus goes over through the deferred setter's queue, which only the main loop empties: this runs
  // what is queued there, in order, as that loop would.
  auto run_focus_queue = [] {
    // Takes nothing but the setter's own message from its own window; other queued messages stay
    // where they are.
    MSG m;
    while (::PeekMessageW(&m, g_t::set_focus_t::inst()->handle(), g_t::set_focus_t::focus_message,
                          g_t::set_focus_t::focus_message, PM_REMOVE))
      ::DispatchMessageW(&m);
  };
  const int layout = keeper->get_layout();
  keeper->change_layout(4);
  HWND shown = view()->hwnd();
  ASSERT_TRUE(::IsWindowVisible(shown));
  // For both buttons the release message is the press message plus one, which the second send
  // below relies on.
  for (UINT press : {WM_LBUTTONDOWN, WM_MBUTTONDOWN}) {
    // Empties the queue first: a focus request left from earlier would otherwise be carried out
    // after `SetFocus` and pass for the click's effect.
    run_focus_queue();
    ::SetFocus(keeper->get_handle());
    ASSERT_NE(::GetFocus(), shown);
    ::SendMessageW(shown, press, 0, MAKELPARAM(5, 5));
    ::SendMessageW(shown, press + 1, 0, MAKELPARAM(5, 5));  // the release
    run_focus_queue();
    EXPECT_EQ(::GetFocus(), shown) << press;
  }
  keeper->change_layout(layout);
}

TEST_F(player_view_walk, a_request_answered_late_holds_up_neither_the_window_nor_the_program_wide_lock) {
  player_view_t::process_t::set_options(run->options(60));
  // Common end of the scripts: a running item of 60 s on WASAPI. At positions of 1 s to 5 s at
  // least 55 s remain, well outside the 15 s in which the view would prepare a next item and start
  // one more process.
  const std::string rest = "3 u32:600\n4 u32:2\n20 u32:1\n";
  struct case_t {
    const char* what;
    std::string script;  // of the process that answers late
    // Script lines for the same code answer its requests in turn, so `nth` picks out the request
    // that meets the sleeping line.
    uint32_t code;       // the late request: the nth of its code
    long nth;
    bool hand_over;  // the late process is a prepared one, handed over; else a fresh start of a.wav
  } cases[] = {
      // Two answers to the start's own position requests, then 20 s for the first poll's.
      {"the poll's position", "2 u32:10\n2 u32:10\n2 sleep:20000 u32:11\n2 u32:12\n" + rest, 2, 3, false},
      {"a start's filter graph", "2 u32:10\n31 sleep:6000 u32:0\n" + rest, 31, 1, false},
      // The prepared process's own start asks once; the hand-over asks again.
      {"a hand-over's position", "2 u32:50\n2 sleep:6000 u32:50\n2 u32:50\n" + rest, 2, 2, true},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    stop_view();
    path_t a = file(L"a.wav"), b = file(L"b.wav");
    std::vector<DWORD> before = run->started();
    if (c.hand_over) {
      run->write_script("2 u32:10\n" + rest);
      ASSERT_EQ(run_op(keeper, [&] { view()->play_async(a, 0, false, false, false, -1); }), "done");
      // Taken again once a.wav plays, so that the prepared process is the one new id `late_asked`
      // can find.
      before = run->started();
      run->write_script(c.script);
      // The fifth argument only prepares b.wav beside the playing a.wav. The hand-over has to wait
      // until the prepared process reports status 1, or there would be nothing ready to take over.
      ASSERT_EQ(run_op(keeper, [&] { view()->play_async(b, 0, false, false, true, -1); }), "done");
      ASSERT_TRUE(run_until([] {
        g_t::lock_t l(view()->lock);
        return !view()->preloads.empty() && view()->preloads[0]->status == 1;
      }));
    } else {
      run->write_script(c.script);
    }
    std::atomic<DWORD> late_pid{0};
    // Looks through the processes started since the snapshot for one that has received the request
    // `nth` times, and keeps its id. It runs on the probe thread, hence the atomic.
    auto late_asked = [&] {
      const std::vector<DWORD> now = run->started();
      for (DWORD id : now)
        if (std::find(before.begin(), before.end(), id) == before.end()) {
          const codes_t codes = run->codes(id);
          if (std::count(codes.begin(), codes.end(), c.code) >= c.nth) late_pid = id;
        }
      return late_pid != 0;
    };
    // Another thread, once the late request is under way: WM_NULL round trips and the program-wide lock,
    // each given 2 s, for 3 s.
    std::atomic<bool> late_came{false}, done{false};
    std::atomic<int> rounds{0}, unanswered{0}, lock_refused{0};
    std::thread probe([&] {
      late_came = g_t::test::wait_until(10000, late_asked);
      // If the late request did not come, the loop makes no round, yet `done` is still set, so the
      // wait on the test thread ends.
      for (const DWORD start = ::GetTickCount(); late_came && ::GetTickCount() - start < 3000; ++rounds) {
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(keeper->get_handle(), WM_NULL, 0, 0, SMTO_NORMAL, 2000, &answer)) ++unanswered;
        bool took = false;
        // A critical section has no timed wait, so the lock is tried every 10 ms for up to 2 s.
        // This thread takes it and must also be the one to leave it.
        for (const DWORD asked = ::GetTickCount(); !took && ::GetTickCount() - asked < 2000; ::Sleep(10))
          took = ::TryEnterCriticalSection(g_t::cs_t::inst());
        if (took)
          ::LeaveCriticalSection(g_t::cs_t::inst());
        else
          ++lock_refused;
        ::Sleep(50);
      }
      done = true;
    });
    auto started = std::make_shared<std::string>("running");
    {
      g_t::wid_scope_t scope(keeper->id);
      // The operation runs after this block is left, so it captures copies; `started` is shared
      // because a failed assertion may leave the loop body first.
      g_t::a_sync(1, false) << [started, a, b, hand_over = c.hand_over] {
        // The outcome is noted for the test and the exception passed on, so the operation still
        // ends as cancelled or failed for its caller.
        try {
          view()->play_async(hand_over ? b : a, 0, false, hand_over, false, -1);
          *started = "done";
        } catch (const g_t::cancel_t&) {
          *started = "cancelled";
          throw;
        } catch (const g_t::failed_t&) {
          *started = "failed";
          throw;
        }
      };
    }
    // Meanwhile the view is resized and painted as a video would be: neither may wait for the pipe.
    bool resized = false;
    run_until([&] {
      if (late_came && !resized && !c.hand_over) {
        resized = true;
        RECT rc;
        ::GetClientRect(view()->hwnd(), &rc);
        ::SetWindowPos(view()->hwnd(), nullptr, 0, 0, rc.right + 7, rc.bottom + 5, SWP_NOMOVE | SWP_NOZORDER);
        view()->is_video = true;
        view()->draw_window_async();
        view()->is_video = false;
      }
      // The probe needs at most about 17 s: 10 s of waiting, 3 s of rounds, and a last round of up
      // to 2 s each for message and lock.
      return done.load();
    }, 40000);
    // Joined before the first assertion that could leave the loop body: the thread uses locals by
    // reference, and destroying a joinable `std::thread` ends the program.
    probe.join();
    ASSERT_TRUE(late_came) << "the late request never came";
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(unanswered, 0) << "WM_NULL round trips of 2 s that timed out";
    EXPECT_EQ(lock_refused, 0) << "times the program-wide lock stayed taken for 2 s";
    EXPECT_TRUE(run_until([&] { return *started != "running"; }, 30000));
    EXPECT_EQ(*started, "done") << ::testing::PrintToString(run->log(late_pid));
    ASSERT_NE(view()->process, nullptr);
    // The same process id shows that the view waited for the late answer instead of giving the
    // process up and starting another.
    EXPECT_EQ(view()->process->process_id(), late_pid.load()) << "the late process plays";
    if (resized) {
      // The size goes once the late answer has come.
      RECT rc;
      ::GetClientRect(view()->hwnd(), &rc);
      const std::string size_line = player_test::line(playback_test::player_request_t(g_t::player_cmd_set_window_size)
                                                          .u32(static_cast<uint32_t>(rc.right))
                                                          .u32(static_cast<uint32_t>(rc.bottom)));
      // The longest late answer takes 20 s, and the size follows after it, so the wait allows 30
      // s.
      EXPECT_TRUE(run_until([&] {
        const std::vector<std::string> lines = run->log(late_pid);
        return std::find(lines.begin(), lines.end(), size_line) != lines.end();
      }, 30000)) << "no " << size_line;
    }
  }
  stop_view();
  // The options are shared by the whole suite, so the usual ones are put back for the tests that
  // follow.
  player_view_t::process_t::set_options(run->options(10));
}

}  // namespace
