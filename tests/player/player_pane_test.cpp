// A main window's player pane against the recording stand-in of the playback program: what mute, the
// volume slider and the position slider send, the status line while a request is in flight, and how
// the output lists sort their entries.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <uuids.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/wid_scope.h"
#include "core/base/cs.h"
#include "core/main_window/main_window.h"
#include "core/settings/config_params.h"
#include "filesys/filesys_t.h"
#include "filesys/playlist/pl_item_t.h"
#include "player/pane/ds_graph_viewer.h"
#include "player/pane/player_stream_names.h"
#include "player/pane/player_tool_window.h"
#include "player/pane/player_window.h"
#include "player/process/process.h"
#include "player/view/player_drop.h"
#include "tests/core/main_window/main_window_support.h"
#include "tests/player/process_support.h"
#include "tests/support/process.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::path_t;
using g_t::player_view_t;

// The seeks, volumes and mutes a stand-in logged.
std::vector<std::string> requests(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    // A log line is the request's number, a space, and the arguments as hex bytes. Only the part
    // before the space is converted, as the arguments are not decimal.
    const int code = std::stoi(l.substr(0, l.find(' ')));
    // Other requests are dropped, so that the tests can compare whole lists without counting what
    // else the view asks of the process.
    if (code == 1 || code == 15 || code == 17) out.push_back(l);
  }
  return out;
}

class player_pane : public g_t::test::main_window_test_t {
 protected:
  static void SetUpTestSuite() {
    main_window_test_t::SetUpTestSuite();
    run = new player_test::stand_in_box_t("pvpane");
    player_view_t::process_t::set_options(run->options(10));
    // The scripted answers describe the playback, not the file's content, so four bytes are
    // enough.
    g_t::test::write_file_bytes(run->box.dir() + L"a.wav", "RIFF");
  }
  static void TearDownTestSuite() {
    stop_view();
    delete run;
    run = nullptr;
  }
  // Runs also after an ASSERT has ended a test early, so the next test does not begin with the old
  // process.
  void TearDown() override { stop_view(); }
  // Stops the item and waits until its process has been let go.
  static void stop_view() {
    if (view()->process) run_op(keeper, [] { view()->stop(false, true); });
    // Stopping only begins the release of a process; the counter reaches 0 once the releases still
    // pending are through.
    run_until([] { return view()->pending_preload_releases == 0; });
  }

  static g_t::player_window_t* pane() { return keeper->player_window.get(); }
  static player_view_t* view() { return pane()->view.get(); }
  static g_t::player_tool_window_t* tool() { return pane()->tool.get(); }

  // Plays a.wav (paused, 60 s) with `script` added; the selected output is `output`. The poll stops.
  static DWORD play(const std::string& script, const wchar_t* output) {
    // Each script line gives a request number and the answer to it. 600 for request 3 is the
    // length in tenths of a second, 60 s. The caller's lines come last.
    run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n16 u32:1\n" + script);
    path_t p = make(run->box.dir() + L"a.wav");
    EXPECT_EQ(run_op(keeper, [&] { view()->play_async(p, 0, false, false, false, -1); }), "done");
    ::KillTimer(view()->hwnd(), player_view_t::poll_timer);
    EXPECT_TRUE(view()->process);
    // An ASSERT cannot be used in a function that returns a value, so a failed start is reported
    // as 0 and the callers assert on the id.
    if (!view()->process) return 0;
    // The list is replaced by one made-up output, so the tests do not depend on the sound devices
    // of the machine. Its volume of -300 is what the unmute and the stored settings are compared
    // with.
    view()->outputs.clear();
    view()->outputs.push_back(std::make_unique<player_audio_output_t>(output));
    view()->outputs.back()->selected = true;
    view()->outputs.back()->volume = -300;
    return view()->process->process_id();
  }
  // The pane's requests the stand-in logged, once `count` of them have arrived.
  static std::vector<std::string> sent(DWORD pid, size_t count) {
    std::vector<std::string> got;
    // The log is read anew on each poll. After 5 s without enough requests the shorter list is
    // returned, and the caller's comparison then shows what is missing. Requests beyond `count`
    // that have already arrived are returned too.
    run_until([&] { return (got = requests(run->log(pid))).size() >= count; }, 5000);
    return got;
  }

  // A drag entering the view: the effect it is offered.
  static DWORD enter(IDataObject* data) {
    // Three effects are offered, so the one that comes back is the view's own choice. The drag
    // stays open afterwards; the caller ends it with DragLeave or Drop.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK | DROPEFFECT_MOVE;
    view()->drop_target->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect);
    return effect;
  }

  static player_test::stand_in_box_t* run;
};

// Static because the suite's set-up and tear-down run without a fixture object.
player_test::stand_in_box_t* player_pane::run = nullptr;

// Arguments are logged as little-endian 32-bit numbers: f0d8ffff is 0xffffd8f0, -10000, and
// d4feffff is -300, the volume play() set. A shared output gets silence before the mute and its
// kept volume before the unmute. An exclusive one gets only the mute requests, so its volume is
// not touched.
TEST_F(player_pane, mute_sends_silence_and_the_kept_volume_except_to_an_exclusive_output) {
  struct case_t {
    const char* what;
    const char* script;
    const wchar_t* output;
    std::vector<std::string> requests;
  } cases[] = {
      {"shared", "19 u32:0\n", L"Wasapi: Speakers",
       {"15 f0d8ffff", "17 01000000", "15 d4feffff", "17 00000000"}},
      {"exclusive", "19 u32:1\n", L"Wasapi-E: Speakers", {"17 01000000", "17 00000000"}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const DWORD pid = play(c.script, c.output);
    ASSERT_NE(pid, 0u);
    // Character 6 tells the two names apart: it is '-' in "Wasapi-E: " and ':' in "Wasapi: ".
    view()->process->is_wasapi_e = c.output[6] == L'-';
    // The first call mutes and the second unmutes, which gives the whole list of requests in one
    // go.
    for (int i = 0; i < 2; ++i) pane()->mute();
    EXPECT_EQ(sent(pid, c.requests.size()), c.requests);
    EXPECT_EQ(view()->outputs[0]->mute, 0u);
    // The next case needs a process started with its own script, and a log of its own.
    stop_view();
  }
}

TEST_F(player_pane, moving_the_volume_of_a_muted_output_unmutes_it) {
  const DWORD pid = play("19 u32:0\n", L"Wasapi: Speakers");
  ASSERT_NE(pid, 0u);
  // Set on the entry directly, so nothing about it reaches the log and the two requests below come
  // from the slider alone.
  view()->outputs[0]->mute = 1;
  // Position 50 maps to -500, logged as 0cfeffff (0xfffffe0c). The volume goes out before the mute
  // is lifted, so the sound does not return at the old level.
  tool()->volume->set_pos(50, true, true);
  EXPECT_EQ(sent(pid, 2), (std::vector<std::string>{"15 0cfeffff", "17 00000000"}));
  EXPECT_EQ(view()->outputs[0]->mute, 0u);
  EXPECT_EQ(view()->outputs[0]->volume, -500);
}

TEST_F(player_pane, the_position_slider_seeks_once_when_a_drag_ends_and_at_once_on_a_click) {
  const DWORD pid = play("", L"Wasapi: Speakers");
  ASSERT_NE(pid, 0u);
  g_t::trackbar_t* bar = tool()->trackbar.get();
  // The slider's range is the length in tenths of a second, so a position can be sent as the seek
  // time unchanged.
  bar->set_size(600);
  // wParam 1 reports a drag still going on and 0 its end. The positions 100, 200 and 300 pass
  // without a request; the release then sends the last one, 300 = 0x12c, logged as 2c010000.
  for (int pos : {100, 200, 300}) {
    bar->pos = pos;
    ::SendMessageW(tool()->hwnd(), g_t::player_position_message, 1, 0);  // still dragging
  }
  ::SendMessageW(tool()->hwnd(), g_t::player_position_message, 0, 0);  // released
  EXPECT_EQ(sent(pid, 1), (std::vector<std::string>{"1 2c010000"}));
  // A click comes as the end message without a drag before it, and has to seek all the same: 42 =
  // 0x2a.
  bar->pos = 42;
  ::SendMessageW(tool()->hwnd(), g_t::player_position_message, 0, 0);  // a click on the track
  EXPECT_EQ(sent(pid, 2), (std::vector<std::string>{"1 2c010000", "1 2a000000"}));
}

TEST_F(player_pane, the_status_line_keeps_its_text_while_a_request_is_in_flight) {
  keeper->change_layout(4);
  const DWORD pid = play("", L"Wasapi: Speakers");
  ASSERT_NE(pid, 0u);
  auto& panes = pane()->statusbar->panes;
  for (auto& p : panes) p.text = L"kept";
  // Raising the counter by hand stands for a request in flight. It is lowered again before the
  // checks, so a failure cannot leave the process looking busy.
  ++view()->process->busy_count;
  pane()->update_statusbar();
  --view()->process->busy_count;
  for (auto& p : panes) EXPECT_EQ(p.text, L"kept");
  // The same call with the counter back down shows that the texts were kept because of the request
  // and not because the update writes nothing.
  pane()->update_statusbar();
  EXPECT_NE(panes[2].text, L"kept") << "without a request in flight the time is written";
  // The window outlives the test, so the layout is put back for the tests after it.
  keeper->change_layout(0);
}

// The prefix of the name decides the kind. Each list numbers its entries from its own base, 3800,
// 3801 or 3802, and the menu bar and the popup have to agree. Only the exclusive output is
// selected, so only 3801 carries the mark.
TEST_F(player_pane, outputs_sort_into_the_lists_of_their_kinds) {
  view()->outputs.clear();
  for (const wchar_t* name : {L"Wasapi: Speakers", L"Wasapi-E: Speakers", L"Default DirectSound Device"})
    view()->outputs.push_back(std::make_unique<player_audio_output_t>(name));
  view()->outputs[1]->selected = true;
  pane()->update_ao_menu();
  struct case_t {
    g_t::popupmenu_t* bar_list;
    g_t::popupmenu_t* popup_list;
    int id;
  } cases[] = {
      {pane()->ao_w_menu, pane()->ao_w_popup, 3800},
      {pane()->ao_e_menu, pane()->ao_e_popup, 3801},
      {pane()->ao_d_menu, pane()->ao_d_popup, 3802},
  };
  for (const case_t& c : cases)
    for (g_t::popupmenu_t* list : {c.bar_list, c.popup_list}) {
      ASSERT_EQ(list->items.size(), 1u) << c.id;
      EXPECT_EQ(list->items[0].id, c.id);
      EXPECT_EQ(list->items[0].state, c.id == 3801 ? 1 : 0);
    }
  EXPECT_EQ(pane()->ao_menu->items[2].state, 1) << "the kind of the selected output is marked";
  // The menus are built again from the empty list, so they keep no entries for outputs that are
  // gone.
  view()->outputs.clear();
  pane()->update_ao_menu();
}

// The cursor's display counter, unchanged.
int cursor_count() {
  // ShowCursor returns the counter after the change, so one less is the value before it. The
  // second call takes the increment back. The counter belongs to the calling thread's input, so
  // this must run on the thread of the view.
  const int count = ::ShowCursor(TRUE) - 1;
  ::ShowCursor(FALSE);
  return count;
}

TEST_F(player_pane, over_video_a_move_starts_the_cursor_timer_whose_message_hides_the_cursor_once) {
  const DWORD pid = play("", L"Wasapi: Speakers");
  ASSERT_NE(pid, 0u);
  HWND v = view()->hwnd();
  struct case_t {
    bool video;
    bool timer;
  } cases[] = {{false, false}, {true, true}};
  // The position differs between the cases, so the second move is not a repeat of the first.
  int x = 10;
  for (const case_t& c : cases) {
    view()->is_video = c.video;
    ::SendMessageW(v, WM_MOUSEMOVE, 0, MAKELPARAM(x, 10));
    x += 5;
    // KillTimer succeeds only if the timer exists, so one call both tests for it and removes it
    // before it can fire by itself.
    EXPECT_EQ(::KillTimer(v, player_view_t::cursor_timer) != FALSE, c.timer) << "video " << c.video;
  }
  // The timer messages are sent by hand, without waiting for the delay. Hiding lowers the counter
  // by one each time; if the second message lowered it again, a single show on leaving would not
  // bring the cursor back.
  const int before = cursor_count();
  ::SendMessageW(v, WM_TIMER, player_view_t::cursor_timer, 0);
  ::SendMessageW(v, WM_TIMER, player_view_t::cursor_timer, 0);
  EXPECT_EQ(cursor_count(), before - 1) << "hidden once";
  EXPECT_FALSE(view()->cursor_shown);
  ::SendMessageW(v, WM_MOUSELEAVE, 0, 0);
  // Leaving the view returns the counter to exactly its old value, neither short of it nor above
  // it.
  EXPECT_EQ(cursor_count(), before);
  view()->is_video = false;
}

TEST_F(player_pane, a_new_view_size_goes_to_the_process) {
  const DWORD pid = play("", L"Wasapi: Speakers");
  ASSERT_NE(pid, 0u);
  ::SendMessageW(view()->hwnd(), WM_SIZE, 0, MAKELPARAM(320, 240));
  std::vector<std::string> sizes;
  run_until([&] {
    // Each poll reads the log from its start, so the lines found by the previous poll must go
    // first.
    sizes.clear();
    for (const std::string& l : run->log(pid))
      if (l.rfind("24 ", 0) == 0) sizes.push_back(l);
    return !sizes.empty();
  }, 5000);
  // Width and height as 32-bit numbers: 320 = 0x140 is 40010000 and 240 = 0xf0 is f0000000.
  // Comparing the whole list also rules out a size sent earlier by the start of playback.
  EXPECT_EQ(sizes, (std::vector<std::string>{"24 40010000f0000000"}));
}

// Number 4 switches between the layouts 4 and 5, and number 5 mutes and unmutes. Nothing is
// playing here, so the mute is kept in the output's entry without a process to send it to.
TEST_F(player_pane, the_views_own_numbers_run_full_screen_and_mute) {
  view()->outputs.clear();
  view()->outputs.push_back(std::make_unique<player_audio_output_t>(L"Wasapi: Speakers"));
  view()->outputs.back()->selected = true;
  keeper->change_layout(4);
  ::SendMessageW(view()->hwnd(), WM_COMMAND, 4, 0);
  EXPECT_EQ(keeper->get_layout(), 5);
  ::SendMessageW(view()->hwnd(), WM_COMMAND, 4, 0);
  EXPECT_EQ(keeper->get_layout(), 4);
  ::SendMessageW(view()->hwnd(), WM_COMMAND, 5, 0);
  EXPECT_EQ(view()->outputs[0]->mute, 1u);
  ::SendMessageW(view()->hwnd(), WM_COMMAND, 5, 0);
  EXPECT_EQ(view()->outputs[0]->mute, 0u);
  keeper->change_layout(0);
  view()->outputs.clear();
}

// Two audio streams (group 1, indexes 0 and 1, the first chosen) as the view's source groups.
void two_audio_streams(player_view_t* view) {
  // Static, so that the addresses handed to build_groups stay valid after this function returns. A
  // second call fills the same two records again.
  static g_t::player_source_stream_t records[2] = {};
  std::vector<g_t::player_source_stream_t*> pointers;
  for (uint32_t i = 0; i < 2; ++i) {
    records[i].has_media_type = 1;
    records[i].majortype = MEDIATYPE_Audio;
    records[i].group = 1;
    records[i].index = i;
    // Flag 1 marks the chosen stream of the group; the first one begins as the choice.
    records[i].flags = i == 0 ? 1 : 0;
    wcscpy(records[i].name, i == 0 ? L"main" : L"commentary");
    pointers.push_back(&records[i]);
  }
  view->source_groups.clear();
  player_view_t::build_groups(pointers, {}, &view->source_groups);
}

// The numbers are sent to the view's window as commands. They are cumulative: each case starts
// from what the one before left playing.
TEST_F(player_pane, the_views_numbers_play_stop_walk_and_choose_streams_and_outputs) {
  run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n16 u32:1\n");
  g_t::test::write_file_bytes(run->box.dir() + L"b.wav", "RIFF");
  path_t a = make(run->box.dir() + L"a.wav"), b = make(run->box.dir() + L"b.wav");
  path_t* pair[] = {&a, &b};
  ASSERT_EQ(run_op(keeper, [&] { view()->set_paths_async(pair, 2); }), "done");
  // Gives an empty name while there is no current item, so it can be called at any moment of a
  // change.
  auto playing = [] { return view()->current_item ? std::wstring(view()->current_item->name.c_str()) : L""; };
  ASSERT_EQ(playing(), L"a.wav");
  HWND v = view()->hwnd();
  struct case_t {
    int number;
    const wchar_t* item;  // what plays afterwards; empty: nothing
  } cases[] = {{2, L"b.wav"}, {3, L"a.wav"}, {1, L""}, {0, L"a.wav"}};
  // From a.wav, 2 goes on to b.wav and 3 back to a.wav; 1 stops, and 0 starts a.wav again. The
  // commands return before the change is complete, hence the wait. No process counts as nothing
  // playing, even if an item is still set.
  for (const case_t& c : cases) {
    ::SendMessageW(v, WM_COMMAND, c.number, 0);
    EXPECT_TRUE(run_until([&] { return (view()->process ? playing() : L"") == c.item; }, 10000))
        << c.number << " plays " << playing().c_str();
  }
  ASSERT_NE(view()->process, nullptr);
  ::KillTimer(v, player_view_t::poll_timer);

  // 100 + index chooses a stream of its group.
  const DWORD pid = view()->process->process_id();
  two_audio_streams(view());
  ::SendMessageW(v, WM_COMMAND, 101, 0);
  std::vector<std::string> chosen;
  run_until([&] {
    chosen.clear();
    for (const std::string& l : run->log(pid))
      if (l.rfind("6 ", 0) == 0) chosen.push_back(l);
    return !chosen.empty();
  }, 5000);
  // The request carries the index of the stream within its group: command 101 sends 1.
  EXPECT_EQ(chosen, (std::vector<std::string>{"6 01000000"}));
  ASSERT_EQ(view()->source_groups.size(), 1u);
  // The choice moves inside the group: the old stream loses its mark as the new one gets it.
  EXPECT_FALSE(view()->source_groups[0]->streams[0]->selected);
  EXPECT_TRUE(view()->source_groups[0]->streams[1]->selected);

  // 200 + index selects that output.
  view()->outputs.clear();
  for (const wchar_t* name : {L"Wasapi: Speakers", L"Wasapi: Headphones"})
    view()->outputs.push_back(std::make_unique<player_audio_output_t>(name));
  view()->outputs[0]->selected = true;
  ::SendMessageW(v, WM_COMMAND, 201, 0);
  // The size is tested first, so that the index is valid whatever the list holds while the wait
  // runs.
  EXPECT_TRUE(run_until([] { return view()->outputs.size() == 2 && view()->outputs[1]->selected; }, 5000));

  // Without a process a stream number does nothing.
  stop_view();
  // The source groups are still filled here, so the stream number below finds a stream but no
  // process to send it to. The size message meets the same state.
  ASSERT_EQ(view()->process, nullptr);
  ::SendMessageW(v, WM_COMMAND, 100, 0);
  ::SendMessageW(v, WM_SIZE, 0, MAKELPARAM(200, 100));
  view()->source_groups.clear();
  view()->outputs.clear();
}

TEST_F(player_pane, the_stream_menus_list_each_group_with_its_choice) {
  two_audio_streams(view());
  pane()->update_source_menu();
  for (g_t::popupmenu_t* menu : {pane()->io_popup, pane()->popup.get()}) {
    g_t::popupmenu_t::item_t* group = nullptr;
    // The group's row is recognised by its submenu holding the first stream command, so the test
    // does not depend on where the row stands in the menu.
    for (auto& item : menu->items)
      if (item.sub && item.sub->get_item(g_t::player_command::stream_first)) group = &item;
    // The checks below go through the pointer, so the test must end here if no row was found.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->text, g_t::stream_type_name(view()->source_groups[0]->streams[0]->record));
    ASSERT_EQ(group->sub->items.size(), 2u);
    // The command ids are 3700 plus the stream's index, and state 1 marks the chosen one.
    EXPECT_EQ(group->sub->items[0].id, 3700);
    EXPECT_EQ(group->sub->items[0].state, 1);
    EXPECT_EQ(group->sub->items[1].id, 3701);
    EXPECT_EQ(group->sub->items[1].state, 0);
  }
  view()->source_groups.clear();
  pane()->update_source_menu();
  // After the groups are cleared the update has to take the old rows out as well, or their
  // commands would name streams that no longer exist.
  for (auto& item : pane()->io_popup->items)
    EXPECT_TRUE(!item.sub || !item.sub->get_item(g_t::player_command::stream_first)) << "no stream rows left";
}

TEST_F(player_pane, hard_and_soft_volume_go_to_the_process_and_the_output_is_stored) {
  // The settings are stored under the output's name, so a name of its own keeps them apart from
  // those of the other tests.
  const DWORD pid = play("", L"Wasapi: Store test");
  ASSERT_NE(pid, 0u);
  g_t::config_params_t* c = g_t::config_params_t::inst();
  // 3015 turns the soft volume on and 3014 turns it off. Each is checked in the output's entry and
  // in the stored settings, and the log must show both in the order sent.
  for (int command : {3015, 3014}) {
    ::SendMessageW(pane()->hwnd(), WM_COMMAND, command, 0);
    const uint32_t soft = command == 3015 ? 1 : 0;
    EXPECT_EQ(view()->outputs[0]->is_soft_volume, soft) << command;
    EXPECT_EQ(c->get_is_soft_volume(L"Wasapi: Store test"), static_cast<int>(soft)) << command;
  }
  std::vector<std::string> modes;
  run_until([&] {
    modes.clear();
    for (const std::string& l : run->log(pid))
      if (l.rfind("30 ", 0) == 0) modes.push_back(l);
    return modes.size() >= 2;
  }, 5000);
  EXPECT_EQ(modes, (std::vector<std::string>{"30 01000000", "30 00000000"}));
  // What the commands store: the selected output's volumes and mute, and the output itself.
  EXPECT_EQ(c->get_volume(L"Wasapi: Store test"), -300);
  EXPECT_FALSE(c->get_mute(L"Wasapi: Store test"));
  std::wstring stored;
  // The string is copied out under the lock of the settings and compared after it is released.
  c->with_lock([&](g_t::config_params_t& k) { stored = k.player_audio_output; });
  EXPECT_EQ(stored, L"Wasapi: Store test");
}

TEST_F(player_pane, a_thumbnail_of_height_0_gives_the_default_picture_and_no_retry) {
  view()->clear_thumb();
  {
    // The lock covers the exchange of the region. The block ends before update_thumb_bmp is
    // called, so that both the lock and the mapping are released by then.
    g_t::lock_t l(view()->lock);
    // 400 bytes would hold 10 x 10 pixels, so it is the height of 0 and not a short region that
    // makes the picture unusable.
    view()->thumb_res = g_t::memory_mapped_file_t::inst().alloc(40 + 400);
    g_t::mmf_resource_t::mapper_t mapped(&view()->thumb_res);
    ASSERT_NE(mapped.view, nullptr);
    BITMAPINFOHEADER header = {sizeof header, 10, 0, 1, 32};
    memcpy(mapped.view, &header, sizeof header);
  }
  view()->update_thumb_bmp();
  // Ready without a bitmap is the state of a picture that was tried and refused. The flag is what
  // keeps the next update from trying again.
  EXPECT_TRUE(view()->thumb_ready);
  EXPECT_FALSE(view()->thumb_bmp);
  view()->update_thumb_bmp();
  EXPECT_FALSE(view()->thumb_bmp) << "not tried again";
  {
    g_t::lock_t l(view()->lock);
    view()->thumb_res.release();
    // Without resetting the flag the new region would not be looked at, just as the repeated
    // update above did nothing.
    view()->thumb_ready = false;
    // A 2 x 2 picture at 4 bytes per pixel takes 16 bytes behind the header, so this region fits
    // exactly.
    view()->thumb_res = g_t::memory_mapped_file_t::inst().alloc(40 + 4 * 2 * 2);
    g_t::mmf_resource_t::mapper_t mapped(&view()->thumb_res);
    BITMAPINFOHEADER header = {sizeof header, 2, 2, 1, 32};
    memcpy(mapped.view, &header, sizeof header);
  }
  view()->update_thumb_bmp();
  EXPECT_TRUE(view()->thumb_bmp) << "a 2 x 2 picture becomes a bitmap";
  view()->clear_thumb();
}

TEST_F(player_pane, an_empty_graph_shows_a_white_window_without_scroll_ranges) {
  view()->ds_graph_items.clear();
  ::SendMessageW(pane()->hwnd(), WM_COMMAND, 3020, 0);
  // The viewer is used through this pointer from here on, so the test ends if the command has not
  // opened one.
  ASSERT_NE(view()->ds_graph_viewer, nullptr);
  // Kept as a plain handle, because the viewer object is gone by the time the last check asks
  // about the window.
  HWND window = view()->ds_graph_viewer->hwnd();
  wchar_t title[64] = {};
  ::GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"direct show graph");
  // Equal minimum and maximum leave nothing to scroll in either direction.
  for (int bar : {SB_HORZ, SB_VERT}) {
    SCROLLINFO info = {sizeof info, SIF_ALL};
    ::GetScrollInfo(window, bar, &info);
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 0);
  }
  // Read from the viewer's own back buffer, so other windows lying over it on the screen do not
  // matter.
  EXPECT_EQ(::GetPixel(view()->ds_graph_viewer->back_dc.dc.get(), 20, 20), RGB(255, 255, 255));
  ::SendMessageW(pane()->hwnd(), WM_COMMAND, 3020, 0);
  EXPECT_EQ(view()->ds_graph_viewer->hwnd(), window) << "the open viewer is brought up, not a second one";
  ::SendMessageW(window, WM_CLOSE, 0, 0);
  // Closing has to clear the view's pointer along with the window; otherwise the next command
  // would bring up a viewer that no longer exists.
  EXPECT_EQ(view()->ds_graph_viewer, nullptr);
  EXPECT_FALSE(::IsWindow(window));
}

// A data object of another program: one format, HGLOBAL content.
class foreign_object_t : public IDataObject {
 public:
  foreign_object_t(CLIPFORMAT format, const std::string& bytes) : format_(format), bytes_(bytes) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = this;
      // COM requires a reference for each interface handed out; the caller gives it back with
      // Release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
    // Uses the same test as QueryGetData, so what the object announces and what it delivers cannot
    // differ.
    if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
    // Each call makes a new block. Data passed as an HGLOBAL is expected to be movable memory,
    // which has to be locked to get an address to write to.
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    memcpy(::GlobalLock(g), bytes_.data(), bytes_.size());
    ::GlobalUnlock(g);
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = g;
    // Null here means that the receiver owns the block and frees it, as ReleaseStgMedium does.
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override {
    // tymed is a set of bits, so a caller that accepts several media including HGLOBAL is served
    // too.
    return f->cfFormat == format_ && (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  CLIPFORMAT format_;
  std::string bytes_;
  // Starts at 1 for the creator, as usual for COM objects.
  ULONG refs_ = 1;
};

// A CF_HDROP block of the file names.
std::string hdrop(const std::vector<std::wstring>& names) {
  DROPFILES header = {};
  // The offset from the start of the block to the first name, which here follows the header
  // directly.
  header.pFiles = sizeof header;
  // Says that the names are wide characters; without it they would be read as bytes of the ANSI
  // code page.
  header.fWide = TRUE;
  std::wstring list;
  // Each name ends with a null and one more null ends the list: the single name "a" becomes a, 0,
  // 0.
  for (const std::wstring& n : names) list += n + L'\0';
  list += L'\0';
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  // The length is passed explicitly because the list contains nulls, at which a plain string copy
  // would stop.
  bytes.append(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(wchar_t));
  return bytes;
}

TEST_F(player_pane, the_view_links_own_items_one_playlist_item_and_files_and_refuses_the_rest) {
  const std::wstring dir = run->box.dir();
  // Both paths name the same file; the cases differ in the number of items and the playlist mark,
  // not in what the items are.
  path_t a = make(dir + L"a.wav"), b = make(dir + L"a.wav");
  auto own = [&](int count, bool playlist) {
    path_t* items[] = {&a, &b};
    DWORD effects = 0;
    g_t::data_object_base_t* object = g_t::data_object_base_t::create_data_object(items, count, &effects);
    object->is_pl_items = playlist;
    return object;
  };
  struct case_t {
    const char* what;
    // A function rather than an object, so that each data object is made only when its case runs.
    std::function<IDataObject*()> make_object;
    DWORD effect;
  } cases[] = {
      {"two items of a pane", [&] { return own(2, false); }, DROPEFFECT_LINK},
      {"one playlist item", [&] { return own(1, true); }, DROPEFFECT_LINK},
      {"two playlist items", [&] { return own(2, true); }, DROPEFFECT_NONE},
      {"files", [&] { return new foreign_object_t(CF_HDROP, hdrop({dir + L"a.wav"})); }, DROPEFFECT_LINK},
      {"only virtual files",
       [] { return new foreign_object_t(static_cast<CLIPFORMAT>(::RegisterClipboardFormatW(L"FileGroupDescriptorW")), "x"); },
       DROPEFFECT_NONE},
  };
  for (const case_t& c : cases) {
    IDataObject* object = c.make_object();
    // A single playlist item can be linked but two cannot, while two items of a pane can. A
    // descriptor of virtual files carries no paths the view could play, so it is refused.
    EXPECT_EQ(enter(object), c.effect) << c.what;
    // The drag is ended before the object is released, so the view is done with the object while
    // it still exists.
    view()->drop_target->DragLeave();
    object->Release();
  }
}

TEST_F(player_pane, three_dropped_files_become_three_entries_in_drop_order_and_the_first_plays) {
  run->write_script("2 u32:10\n3 u32:600\n4 u32:1\n");
  const std::wstring dir = run->box.dir();
  // The names are deliberately not in alphabetical order, so sorting them on the way would show in
  // the result.
  for (const wchar_t* name : {L"z.wav", L"x.wav", L"y.wav"}) g_t::test::write_file_bytes(dir + name, "RIFF");
  foreign_object_t object(CF_HDROP, hdrop({dir + L"z.wav", dir + L"x.wav", dir + L"y.wav"}));
  g_t::pl_item_t* node = g_t::filesys_t::inst()->pl_root->temp[keeper->id];
  // The window's temporary playlist may already hold entries, so the test counts from here instead
  // of expecting an empty list.
  const size_t before = node->children.size();
  // OLE calls DragEnter before Drop, and the test keeps that order.
  ASSERT_EQ(enter(&object), static_cast<DWORD>(DROPEFFECT_LINK));
  DWORD effect = DROPEFFECT_LINK;
  view()->drop_target->Drop(&object, 0, POINTL{0, 0}, &effect);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_LINK));
  auto playing = [] { return view()->current_item ? std::wstring(view()->current_item->name.c_str()) : L""; };
  // Item and process are awaited together, since the item alone does not show that playback has
  // started.
  ASSERT_TRUE(run_until([&] { return playing() == L"z.wav" && view()->process; }, 20000)) << "plays " << playing().c_str();
  ASSERT_EQ(node->children.size(), before + 3);
  std::vector<std::wstring> names;
  for (size_t i = 0; i < node->children.size(); ++i) names.push_back(node->children[i]->name.c_str());
  const auto first = std::find(names.begin(), names.end(), L"z.wav");
  ASSERT_LE(first + 3, names.end());
  // The three must stand next to each other in drop order; where the group lies among older
  // entries is left open.
  EXPECT_EQ(std::vector<std::wstring>(first, first + 3), (std::vector<std::wstring>{L"z.wav", L"x.wav", L"y.wav"}));
}

TEST_F(player_pane, a_drag_over_the_view_frames_it_in_the_highlight_colour_until_it_leaves) {
  const int layout = keeper->get_layout();
  keeper->change_layout(4);
  // The condition is never met, so this only runs the message loop for 200 ms and lets the new
  // layout settle.
  run_until([] { return false; }, 200);
  const COLORREF c = ::GetSysColor(COLOR_HIGHLIGHT);
  // GetSysColor gives 0x00BBGGRR while the captured pixels are 0xRRGGBB, so red and blue change
  // places.
  const uint32_t highlight = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  auto frame_drawn = [&] {
    view()->draw_window_async();
    g_t::test::capture_t shot = g_t::test::capture_window(view()->hwnd());
    // One point near the upper left corner and one in the middle of the right side, each a pixel
    // in from the edge. The width is tested first, so a tiny capture is not read at these places.
    return shot.width > 10 && shot.at(1, 1) == highlight && shot.at(shot.width - 2, shot.height / 2) == highlight;
  };
  foreign_object_t object(CF_HDROP, hdrop({run->box.dir() + L"a.wav"}));
  enter(&object);
  EXPECT_TRUE(view()->drop_highlight);
  EXPECT_TRUE(frame_drawn());
  view()->drop_target->DragLeave();
  EXPECT_FALSE(view()->drop_highlight);
  // The same test must fail after the drag has left, which shows that the colour came from the
  // frame and not from the view's normal picture.
  EXPECT_FALSE(frame_drawn());
  keeper->change_layout(layout);
}

TEST_F(player_pane, a_dropped_file_name_longer_than_511_characters_is_read_whole) {
  // The name has 3 + 600 + 4 = 607 characters. The file need not exist, as only the reading of the
  // list is tested.
  const std::wstring name = L"C:\\" + std::wstring(600, L'n') + L".wav";
  foreign_object_t object(CF_HDROP, hdrop({name}));
  enter(&object);
  // The paths are already collected when the drag enters, so no drop is needed to look at them.
  ASSERT_EQ(view()->drop_target->drop_paths.size(), 1u);
  EXPECT_EQ(view()->drop_target->drop_paths[0], name);
  view()->drop_target->DragLeave();
}

// Escape cancels whatever is held, and so does a second button pressed along with the left one.
// The left or the right button alone keeps the drag going. With neither held it drops, even if the
// middle button is down.
TEST_F(player_pane, a_drag_out_goes_on_drops_or_cancels_by_keys_and_shows_the_hand_only_for_the_playlist_move) {
  struct case_t {
    BOOL escape;
    DWORD keys;
    HRESULT result;
  } cases[] = {
      {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},         {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
      {FALSE, MK_LBUTTON | MK_MBUTTON, DRAGDROP_S_CANCEL}, {FALSE, MK_LBUTTON, S_OK},
      {FALSE, MK_RBUTTON, S_OK},                     {FALSE, 0, DRAGDROP_S_DROP},
      {FALSE, MK_MBUTTON, DRAGDROP_S_DROP},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(view()->drop_source->QueryContinueDrag(c.escape, c.keys), c.result) << c.escape << " " << c.keys;
  // 8 is none of the OLE effects copy (1), move (2) and link (4). S_OK tells OLE that the source
  // has set the cursor itself; for the other effects the default cursors are asked for.
  EXPECT_EQ(view()->drop_source->GiveFeedback(8), S_OK);
  for (DWORD effect : {DROPEFFECT_NONE, DROPEFFECT_COPY, DROPEFFECT_LINK, DROPEFFECT_MOVE})
    EXPECT_EQ(view()->drop_source->GiveFeedback(effect), DRAGDROP_S_USEDEFAULTCURSORS) << effect;
}

// A drop target that takes nothing and keeps the effects a drag offered it.
class offer_recorder_t : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts are enough, because the object's life is the test function's and not decided
  // by references.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }  // lives on the test's stack
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    // On entry the value holds the effects the source allows, so it must be read before it is
    // overwritten with the refusal.
    offered = *effect;
    entered = true;
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  DWORD offered = 0;
  // Atomic because the thread that moves the mouse reads it while the drag runs on the test's
  // thread.
  std::atomic<bool> entered{false};
};

TEST_F(player_pane, a_drag_out_of_the_playing_entry_offers_copy_and_link_but_no_move) {
  ASSERT_NE(play("", L"Wasapi: Speakers"), 0u);
  ASSERT_NE(view()->current_item, nullptr);
  // A window of the test's own under the cursor, the left button held while the drag enters it, then let go.
  WNDCLASSW plain = {};
  plain.lpfnWndProc = ::DefWindowProcW;
  plain.lpszClassName = L"player_pane_test_target";  // a static control is transparent to hit tests
  ::RegisterClassW(&plain);
  // Topmost, so that no other window covers the point the cursor goes to: 650, 450 is the middle
  // of this 100 x 100 window at 600, 400.
  HWND target = ::CreateWindowExW(WS_EX_TOPMOST, plain.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 600, 400, 100,
                                  100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(target, nullptr);
  offer_recorder_t recorder;
  ASSERT_EQ(::RegisterDragDrop(target, &recorder), S_OK);
  ::SetCursorPos(650, 450);
  INPUT press = {INPUT_MOUSE};
  press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ::SendInput(1, &press, sizeof press);
  // The drag watches the real button state. If it began before the press had arrived, it would
  // find no button held and end at once.
  ASSERT_TRUE(g_t::test::wait_until(5000, [] { return ::GetAsyncKeyState(VK_LBUTTON) < 0; }));
  // start_drag does not return until the button is let go, so another thread has to do that. It
  // moves the cursor between 650 and 651 to make real mouse movements, for at most 50 steps of 100
  // ms, and then releases the button even if the target was not entered, so the drag can end.
  std::thread release([&recorder] {
    // The drag looks at the window under the cursor as the mouse moves.
    for (int i = 0; i < 50 && !recorder.entered; ++i) {
      ::Sleep(100);
      ::SetCursorPos(650 + i % 2, 450);
    }
    INPUT up = {INPUT_MOUSE};
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &up, sizeof up);
  });
  {
    g_t::wid_scope_t scope(keeper->id);  // the window's own entries are named through its slot
    view()->start_drag();
  }
  // The thread uses the recorder, so it must be finished before the target is taken down and the
  // test returns.
  release.join();
  ::RevokeDragDrop(target);
  ::DestroyWindow(target);
  // The fatal check comes after the clean-up; before it, a failure would leave the window standing
  // and the drop target registered.
  ASSERT_TRUE(recorder.entered.load()) << "the drag reached the window under the cursor";
  EXPECT_TRUE(recorder.offered & DROPEFFECT_COPY);
  EXPECT_TRUE(recorder.offered & DROPEFFECT_LINK);
  EXPECT_FALSE(recorder.offered & DROPEFFECT_MOVE);
  // The flag must be down again after the drag, also when the target took nothing.
  EXPECT_FALSE(view()->dragging);
}

}  // namespace
