// The profile editor's edit cycle: enable boxes and linked crossovers, pushes to the main windows in use,
// OK, Apply, Cancel and the close box, a vanished profile, a file that cannot be written, and the level
// meter and information box.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/async/a_sync.h"
#include "core/async/fiber.h"
#include "core/base/app_name.h"
#include "core/base/thread_record.h"
#include "core/settings/chd_file.h"
#include "core/settings/config_params.h"
#include "settings/profiles/ch_div_config.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/sandbox.h"
#include "tests/support/ui_test_support.h"

namespace {

using g_t::ch_div_config_t;
using g_t::ch_div_push_target_t;

// The shared settings hold the list of stored profiles that the editor writes its edits to. The
// fixture empties that list before and after a test, so no record carries over into the next one.
g_t::config_params_t* settings() { return g_t::config_params_t::inst(); }

// Main windows 0 and 2 in use, 1 a spare; each push is recorded with the window it was for, the thread's
// window index and the operation's kind, copied at once, and waits once before it counts as done.
struct recording_windows_t : g_t::main_windows_t {
  struct push_t {
    int wid, thread_wid;
    uint32_t kind;
    ch_div_params_t received;
    bool waited = false;
  };
  std::vector<int> in_use() override { return {0, 2}; }
  // The push is recorded before the wait, so a test can count pushes as soon as the message that
  // caused them has been handled. `*params` is copied because the caller's object need not live
  // until the wait ends.
  void update_ch_div_params_async(int wid, const ch_div_params_t* params) override {
    pushes.push_back({wid, g_wid, g_t::current_fiber()->kind, *params});
    // Ended also when a later push to the same window cancels this one.
    struct ended_t {
      // The push is remembered by index, not by reference, because a later push_back may move the
      // vector's elements. The index must still be valid when the destructor runs, so tests call
      // settle() before they clear `pushes`.
      recording_windows_t* self;
      size_t mine;
      ~ended_t() { self->pushes[mine].waited = true; }
    } ended{this, pushes.size() - 1};
    g_t::a_wait([] { ::Sleep(5); });
  }
  // With no push recorded this is true, so settle() returns at once in tests that expect none.
  bool all_waited() const {
    for (const push_t& p : pushes)
      if (!p.waited) return false;
    return true;
  }
  std::vector<push_t> pushes;
};

// The condition is tested before any message is pumped, so one that already holds costs nothing.
// The unsigned subtraction survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 it gives
// 0x200, which is 512 ms.
bool run_until(const std::function<bool()>& done) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > 10000) return false;
    g_t::test::pump_messages(5);
  }
  return true;
}

class profile_edit_test : public ::testing::Test {
 public:
  // The recorder has to be registered before open() builds an editor, since the pushes are sent to
  // whichever main windows are set at that time.
  void SetUp() override {
    g_t::test::init_com();
    g_t::main_windows_t::set(&windows);
    settings()->ch_div_params.clear();
  }
  void TearDown() override {
    settle();  // no push may outlive the recorder
    // Tests that close the editor set the pointer to null. The window check covers a test that a
    // failed assertion ended between the closing and that assignment, when the pointer would be
    // stale.
    if (editor && ::IsWindow(handle)) delete editor;
    settings()->ch_div_params.clear();
    // `windows` is a member and dies with the fixture, so it must not stay registered. An ASSERT
    // failing inside settle() leaves only settle(), so this cleanup still runs.
    g_t::main_windows_t::set(nullptr);
    g_t::test::remove_tree(g_t::ch_div_dir());
  }
  // Saves `p`, lists it as the stored profile and opens the editor on it; `settled`: the stored profile
  // already equals what the editor reads back, so that only real changes push.
  void open(const ch_div_params_t& p, bool settled = true) {
    ASSERT_TRUE(p.save());
    // The list gets its own copy of `p`. The editor is then built on the listed record, so the
    // caller's profile is not changed by edits.
    settings()->ch_div_params.push_back(std::make_unique<ch_div_params_t>(p));
    editor = new ch_div_config_t(&owner, &settings()->ch_div_params.back().operator*());
    handle = editor->hwnd();
    if (settled) {
      // Reading the controls into the record, copying that to `params` (the state Cancel returns
      // to) and saving it makes record, Cancel point and file equal. Without this the first
      // notification would already find a difference and push.
      editor->get_params(stored());
      editor->params = *stored();
      ASSERT_TRUE(stored()->save());
    }
  }
  // The record is looked up by name on each call, so once a test renames it, it has to be fetched
  // under the new name.
  ch_div_params_t* stored() { return settings()->get_ch_div_params(L"live"); }
  // Returns what the controls show now. Tests compare this with the three other places a profile
  // lives in: the record from stored(), the file from from_file(), and the Cancel point in
  // `editor->params`.
  ch_div_params_t read_back() const {
    ch_div_params_t out;
    editor->get_params(&out);
    return out;
  }
  static ch_div_params_t from_file() {
    ch_div_params_t p;
    EXPECT_TRUE(p.load(L"live"));
    return p;
  }
  // SendMessage returns only after the editor has handled the command, so the caller can check the
  // outcome on the next line.
  void command(int id, int code, LPARAM sender) {
    ::SendMessageW(handle, WM_COMMAND, MAKEWPARAM(id, code), sender);
  }
  // A number field reports with a pointer to its object as the sender, whereas click() and
  // choose() pass a window handle.
  void edit(ch_div_config_t::field_t& field, int64_t value) {
    field->set_value(value);
    command(field->id, 0, reinterpret_cast<LPARAM>(field.get()));
  }
  // Only the notification is sent and the box's check state is not touched. The link test finds
  // the box ticked afterwards, so the editor's handler has to flip it.
  void click(HWND box) { command(::GetDlgCtrlID(box), BN_CLICKED, reinterpret_cast<LPARAM>(box)); }
  // CB_SETCURSEL does not make a combo box send CBN_SELCHANGE, so the notification a user's choice
  // would cause is sent by hand.
  void choose(HWND combo, int index) {
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
    command(::GetDlgCtrlID(combo), CBN_SELCHANGE, reinterpret_cast<LPARAM>(combo));
  }
  void button(int id) { command(id, BN_CLICKED, 0); }
  bool closed() const { return !::IsWindow(handle); }
  static bool ticked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void settle() { ASSERT_TRUE(run_until([&] { return windows.all_waited(); })); }
  // The kinds of the pushes so far, and forgets them.
  std::vector<uint32_t> take_kinds() {
    std::vector<uint32_t> kinds;
    for (const auto& p : windows.pushes) kinds.push_back(p.kind);
    windows.pushes.clear();
    return kinds;
  }

  // Members are destroyed in reverse order, so the scheduler window, declared first, outlasts the
  // owner window and the recorder.
  g_t::test::scheduler_window_t scheduler{L"profile_test_scheduler"};
  g_t::test::overlay_stand_in_t overlay;
  g_t::test::plain_main_window_t owner{0, RECT{0, 0, 400, 300}};
  recording_windows_t windows;
  ch_div_config_t* editor = nullptr;
  // Kept apart from `editor` so that closed() can ask about the window after the editor is gone.
  HWND handle = nullptr;
};

// lp_xover[i] is the upper edge of way i + 1 and hp_xover[i] its lower edge. A crossover therefore
// stands twice: 1000 is the upper edge of way 1 and the lower edge of way 2, in slots 0 and 1.
ch_div_params_t live_profile() {
  ch_div_params_t p;
  p.name = L"live";
  p.ways = 2;
  const uint32_t upper[4] = {1, 0, 0, 0}, lower[4] = {0, 1, 0, 0};  // as the ways list ticks them
  for (int i = 0; i < 4; ++i) {
    p.lp_enable[i] = upper[i];
    p.hp_enable[i] = lower[i];
  }
  // All links start off, so an edit moves one field until a test ticks a link.
  for (uint32_t& link : p.link) link = 0;
  p.lp_xover = {{1000, 5000, 10000, 20000}, {0, 0, 0, 0}};
  p.hp_xover = {{50, 1000, 5000, 10000}, {0, 0, 0, 0}};
  return p;
}

TEST_F(profile_edit_test, the_ways_list_ticks_exactly_the_crossovers_between_ways) {
  open(live_profile());
  struct case_t {
    int ways;
    bool upper[4], lower[4];
  };
  // With n ways, ways 1 to n - 1 get an upper edge and ways 2 to n a lower one, so a single way
  // gets neither. Going from 4 back to 2 shows that boxes are also unticked.
  const case_t cases[] = {
      {1, {false, false, false, false}, {false, false, false, false}},
      {4, {true, true, true, false}, {false, true, true, true}},
      {2, {true, false, false, false}, {false, true, false, false}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.ways);
    choose(editor->ways_combo, c.ways - 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(ticked(editor->lp_enable_check[i]), c.upper[i]) << "way " << i + 1;
      EXPECT_EQ(ticked(editor->hp_enable_check[i]), c.lower[i]) << "way " << i + 1;
    }
  }
}

TEST_F(profile_edit_test, a_ticked_link_copies_the_upper_edge_down_and_then_either_side_moves_the_other) {
  ch_div_params_t p = live_profile();
  // Values are fixed-point with their own digit count, so a copy must carry both: 25005 with 1
  // digit next to 120 with 0. Copying the value alone would make the lower edge 25005 Hz.
  p.lp_xover = {{25005, 3000, 8000, 16000}, {1, 0, 0, 0}};  // 2500.5 Hz
  p.lp_q = {{7071, 5, 5, 5}, {4, 1, 1, 1}};
  p.hp_xover = {{120, 121, 122, 123}, {0, 0, 0, 0}};
  p.hp_q = {{55, 56, 57, 58}, {2, 2, 2, 2}};
  open(p);
  click(editor->link_check[0]);
  ASSERT_TRUE(ticked(editor->link_check[0]));
  EXPECT_EQ(editor->hp_xover[1]->get_value(), 25005);
  EXPECT_EQ(editor->hp_xover[1]->decimals, 1);
  EXPECT_EQ(editor->hp_q[1]->get_value(), 7071);
  EXPECT_EQ(editor->hp_q[1]->decimals, 4);
  EXPECT_EQ(editor->hp_xover[2]->get_value(), 122) << "only the ticked link copies";

  // The link now works in both directions. The value is in the field's own digits, so 30000 with
  // one decimal means 3000.0 Hz.
  edit(editor->hp_xover[1], 30000);  // the lower edge of way 2 moves way 1's upper edge
  EXPECT_EQ(editor->lp_xover[0]->get_value(), 30000);
  EXPECT_EQ(editor->lp_xover[0]->decimals, 1);
  edit(editor->lp_xover[0], 12345);  // and the other way round
  EXPECT_EQ(editor->hp_xover[1]->get_value(), 12345);
  EXPECT_EQ(stored()->hp_xover.value[1], 12345) << "the follower is stored with the edit";

  click(editor->link_check[0]);  // unticking copies nothing
  // The two edges now differ, 1111.1 Hz above and still 1234.5 Hz below, which shows the link has
  // let go.
  edit(editor->lp_xover[0], 11111);
  EXPECT_EQ(editor->hp_xover[1]->get_value(), 12345);
}

TEST_F(profile_edit_test, an_edit_pushes_once_to_each_window_in_use_and_looking_pushes_nothing) {
  open(live_profile());
  // These notifications reach the same handler as a real change. No push follows because the
  // controls still read the same as the stored record.
  command(ch_div_config_t::id_t::ways, CBN_DROPDOWN, reinterpret_cast<LPARAM>(editor->ways_combo));
  command(ch_div_config_t::id_t::ways, CBN_CLOSEUP, reinterpret_cast<LPARAM>(editor->ways_combo));
  EXPECT_TRUE(windows.pushes.empty()) << "opening a drop-down changes nothing";

  edit(editor->lp_xover[0], 1500);
  const ch_div_params_t edited = read_back();
  ASSERT_EQ(windows.pushes.size(), 2u);
  EXPECT_EQ(windows.pushes[0].wid, 0);
  EXPECT_EQ(windows.pushes[1].wid, 2) << "the spare gets none";
  for (const auto& push : windows.pushes) {
    EXPECT_EQ(push.thread_wid, push.wid) << "pushed under the window's own index";
    // Pushes of an edit run under kind 0x10, those that restore a profile after Cancel or the
    // close box under kind 1, so tests can tell them apart.
    EXPECT_EQ(push.kind, 0x10u);
  }
  EXPECT_TRUE(*stored() == edited);
  settle();
  for (const auto& push : windows.pushes) EXPECT_TRUE(push.received == edited) << "the copy outlived the handler";
  EXPECT_FALSE(from_file() == edited) << "edits alone write nothing";
}

TEST_F(profile_edit_test, a_never_edited_profile_pushes_once_on_its_first_notification) {
  // The record still lacks what the editor's reading adds, so the first notification finds a
  // difference and pushes to both windows in use. That also updates the record, and the same
  // notification sent again finds nothing new.
  open(live_profile(), false);  // the editor's reading adds the fields no control shows
  command(ch_div_config_t::id_t::ways, CBN_DROPDOWN, reinterpret_cast<LPARAM>(editor->ways_combo));
  EXPECT_EQ(windows.pushes.size(), 2u);
  settle();
  windows.pushes.clear();
  command(ch_div_config_t::id_t::ways, CBN_DROPDOWN, reinterpret_cast<LPARAM>(editor->ways_combo));
  EXPECT_TRUE(windows.pushes.empty());
}

TEST_F(profile_edit_test, apply_then_edit_then_cancel_returns_to_the_applied_state) {
  open(live_profile());
  edit(editor->lp_xover[0], 1500);
  // Apply writes the file and also moves the Cancel point, so the later Cancel goes back to 1500
  // and not to the 1000 the editor was opened with.
  button(ch_div_config_t::id_t::apply);
  const ch_div_params_t applied = read_back();
  EXPECT_TRUE(from_file() == applied);
  EXPECT_TRUE(editor->params == applied);
  settle();
  // Forgetting the first edit's pushes leaves only those of the second edit to be counted below.
  windows.pushes.clear();

  edit(editor->lp_xover[0], 1800);
  settle();
  EXPECT_EQ(take_kinds(), (std::vector<uint32_t>{0x10, 0x10}));
  button(ch_div_config_t::id_t::cancel);
  editor = nullptr;
  EXPECT_TRUE(closed());
  // Cancel puts the record back and pushes the restored state, so the windows do not stay on 1800.
  // The file never held 1800, since that edit was not applied.
  EXPECT_TRUE(*stored() == applied);
  EXPECT_TRUE(from_file() == applied);
  settle();
  ASSERT_EQ(windows.pushes.size(), 2u);
  for (const auto& push : windows.pushes) {
    EXPECT_EQ(push.kind, 1u);
    EXPECT_TRUE(push.received == applied);
  }
}

TEST_F(profile_edit_test, the_close_box_restores_as_cancel_does_and_ok_restores_nothing) {
  struct case_t {
    const char* what;
    bool ok;
  };
  for (const case_t& c : {case_t{"close box", false}, case_t{"OK", true}}) {
    SCOPED_TRACE(c.what);
    // Both cases run on one fixture, so the record and pushes of the first are dropped. open()
    // then writes the file anew.
    settings()->ch_div_params.clear();
    windows.pushes.clear();
    open(live_profile());
    // A copy is needed, because stored() points at the live record that the next edit changes.
    const ch_div_params_t before = *stored();
    edit(editor->lp_xover[0], 1700);
    const ch_div_params_t edited = read_back();
    settle();
    windows.pushes.clear();
    if (c.ok)
      button(ch_div_config_t::id_t::ok);
    else
      ::SendMessageW(handle, WM_CLOSE, 0, 0);
    editor = nullptr;
    EXPECT_TRUE(closed());
    settle();
    if (c.ok) {
      // OK has nothing to push, since the edit itself already brought the windows to this state.
      EXPECT_TRUE(windows.pushes.empty());
      EXPECT_TRUE(*stored() == edited);
      EXPECT_TRUE(from_file() == edited);
    } else {
      EXPECT_EQ(take_kinds(), (std::vector<uint32_t>{1, 1}));
      EXPECT_TRUE(*stored() == before);
      EXPECT_TRUE(from_file() == before);
    }
  }
}

TEST_F(profile_edit_test, a_profile_renamed_away_is_neither_pushed_nor_written_and_ok_keeps_the_editor) {
  open(live_profile());
  const ch_div_params_t on_disk = from_file();
  // The editor still looks for "live" and no longer finds a record, so the edit, Apply and OK have
  // nothing to store to. OK leaves the window open and the entered values remain.
  stored()->name = L"elsewhere";  // as the folder watch renames the record
  edit(editor->lp_xover[0], 1600);
  button(ch_div_config_t::id_t::apply);
  button(ch_div_config_t::id_t::ok);
  EXPECT_TRUE(windows.pushes.empty());
  EXPECT_FALSE(closed());
  EXPECT_TRUE(from_file() == on_disk);
  // The renamed record keeps the opened value of 1000, so the edit to 1600 did not reach it under
  // its new name.
  EXPECT_EQ(settings()->get_ch_div_params(L"elsewhere")->lp_xover.value[0], on_disk.lp_xover.value[0]);
  button(ch_div_config_t::id_t::cancel);  // still closes
  editor = nullptr;
  EXPECT_TRUE(closed());
  EXPECT_TRUE(windows.pushes.empty());
}

TEST_F(profile_edit_test, a_file_that_cannot_be_written_keeps_the_editor_and_the_cancel_point_and_says_so) {
  open(live_profile());
  const ch_div_params_t opened = editor->params;
  edit(editor->lp_xover[0], 1900);
  const ch_div_params_t edited = read_back();
  {
    // Share mode 0 makes other attempts to open the file fail while this handle lives, so saving
    // fails. The enclosing block releases it before from_file() reads the file again.
    g_t::file_handle_t held(::CreateFileW((g_t::ch_div_dir() + L"live.chd").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
    ASSERT_NE(held.get(), INVALID_HANDLE_VALUE);
    for (int id : {ch_div_config_t::id_t::ok, ch_div_config_t::id_t::apply}) {
      SCOPED_TRACE(id);
      // The answer is arranged before the button is pressed, because a message box is modal and
      // the press would not return until it is answered.
      g_t::test::answer_message_box();
      button(id);
      EXPECT_NE(g_t::test::answered_message_box().find(L"live.chd"), std::wstring::npos) << "the user is told";
      EXPECT_FALSE(closed());
      EXPECT_FALSE(editor->closing);
      EXPECT_TRUE(editor->params == opened) << "the Cancel point stays with the file";
    }
  }
  EXPECT_TRUE(from_file() == opened);
  settle();
  windows.pushes.clear();
  // The edit to 1900 did reach the record and the windows although the file refused it, so Cancel
  // has to restore the record and push once more to both windows.
  button(ch_div_config_t::id_t::cancel);
  editor = nullptr;
  EXPECT_TRUE(*stored() == opened);
  settle();
  EXPECT_EQ(take_kinds(), (std::vector<uint32_t>{1, 1}));
  (void)edited;
}

// Levels the meter is handed, as another process might report them.
struct fixed_levels_t : g_t::ch_div_meter_source_t {
  // Levels and text are filled in only for the profile "live". For another name the result is
  // false and the caller's buffers stay untouched.
  bool read(const std::wstring& name, double* levels, std::wstring* info) override {
    if (name != L"live") return false;
    for (int k = 0; k < 8; ++k) levels[k] = values[k];
    *info = L"48000 Hz";
    return true;
  }
  double values[8] = {};
};

TEST_F(profile_edit_test, the_meter_draws_a_bar_per_positive_level_from_its_decibel_row) {
  open(live_profile());
  fixed_levels_t source;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Besides ordinary levels this covers those with no usable logarithm (zero, negative and NaN),
  // 0.01, which lands exactly on the bottom line, and 10.0, which is +20 dB and starts at 70 - 140
  // = -70.
  const double levels[8] = {1.0, 0.1, 0.01, 0.0, -1.0, nan, 10.0, 0.5};
  std::copy(levels, levels + 8, source.values);
  editor->meter_source = &source;
  // Drawing is called directly and the bitmap read from the meter's own device context, so the
  // test depends on neither a timer nor a paint message.
  editor->draw_back_dc();
  const g_t::test::capture_t meter =
      g_t::test::capture_dc(editor->meter.dc.get(), ch_div_config_t::meter_w, ch_div_config_t::meter_h);
  ASSERT_TRUE(meter.save_bmp(g_t::get_module_dir() + L"profile_meter.bmp"));
  const uint32_t black = 0, white = 0xFFFFFF;
  // The first black row of each bar, -1 for none: 0 dB at 70, 7 px a dB, bars end at 350 (where 0.01
  // would start); 10 dB over the top starts above the bitmap; 0.5 at 70 - 140 log10(0.5) = 112.1.
  const int tops[8] = {70, 210, -1, -1, -1, -1, 0, 112};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // Bars repeat every 20 pixels and are sampled 10 pixels in, so level 3 is looked for at x 70.
    const int x = 20 * k + 10;
    if (tops[k] < 0) {
      for (int y : {100, 300, 349}) EXPECT_EQ(meter.at(x, y), white) << "no bar at y " << y;
      continue;
    }
    EXPECT_EQ(meter.at(x, tops[k]), black);
    // A bar clipped at row 0 has no row above it to compare with.
    if (tops[k] > 0) {
      EXPECT_EQ(meter.at(x, tops[k] - 1), white);
    }
    EXPECT_EQ(meter.at(x, 349), black);
    EXPECT_EQ(meter.at(x, 351), white) << "bars end at the -40 dB line";
  }
  editor->update_info();
  EXPECT_EQ(g_t::test::window_text_of(editor->info_edit), L"48000 Hz");
}

TEST_F(profile_edit_test, without_a_playback_of_the_profile_the_meter_shows_its_scale_and_the_box_is_empty) {
  g_t::test::plain_main_window_t frame{1, RECT{0, 0, 300, 200}};
  g_t::test::player_windows_t players(frame.get_handle());
  // This replaces the recorder, so the editor finds windows that are not playing the profile and
  // has no levels to draw.
  g_t::main_windows_t::set(&players);
  players.view->init_audio_outputs(nullptr);
  open(live_profile());
  ::SetWindowTextW(editor->info_edit, L"stale");
  // The text set just before must be cleared by update_info, so an empty box at the end is not
  // merely one that was never filled.
  editor->draw_back_dc();
  editor->update_info();
  const g_t::test::capture_t meter =
      g_t::test::capture_dc(editor->meter.dc.get(), ch_div_config_t::meter_w, ch_div_config_t::meter_h);
  for (int k = 0; k < 8; ++k)
    for (int y : {50, 100, 200, 349}) EXPECT_EQ(meter.at(20 * k + 10, y), 0xFFFFFFu) << k << " " << y;
  EXPECT_NE(meter.at(100, 70), 0xFFFFFFu) << "the 0 dB line";
  EXPECT_EQ(g_t::test::window_text_of(editor->info_edit), L"");
  // `players` is local to this test, so the recorder is registered again before it goes out of
  // scope.
  g_t::main_windows_t::set(&windows);
}

}  // namespace
