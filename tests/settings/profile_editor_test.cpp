// The profile editor on a fixture profile: read back what it was given, its edge cases, which fields
// are enabled, scrolling, and the list of output devices.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings/chd_file.h"
#include "core/settings/output_names.h"
#include "settings/profiles/ch_div_config.h"
#include "tests/settings/profile_test_support.h"
#include "tests/support/sandbox.h"

namespace {

using g_t::ch_div_config_t;

// A profile whose every field the editor shows is off its default; the fields it does not show are
// as get_params leaves them, and both delays of a way are equal and start a whole-sample run.
ch_div_params_t shown_fields_profile() {
  ch_div_params_t p;
  p.name = L"fixture";
  p.ways = 4;
  p.out_samp = 96000;
  p.filter_type = 1;
  p.acc = 1;
  // Neighbouring ways and the two edges of a way get different types, so a mix-up of their lists
  // would show in the comparison.
  const uint32_t lp_types[4] = {1, 2, 3, 4}, hp_types[4] = {5, 1, 0, 1};
  for (int i = 0; i < 4; ++i) {
    p.lp_filter_types[i] = lp_types[i];
    p.hp_filter_types[i] = hp_types[i];
    // These ticks are not what choosing 4 ways would give (upper 1, 1, 1, 0 and lower 0, 1, 1, 1).
    // The editor must take the boxes from the profile and not derive them from the number of ways.
    p.lp_enable[i] = i != 1;
    p.hp_enable[i] = i == 0 || i == 3;
    p.invs[i] = i % 2 == 0;
    p.lp_xover.value[i] = 25005 + i;  // 2500.5 Hz and so on
    p.lp_xover.digits[i] = 1;
    p.hp_xover.value[i] = 120 + i;
    p.hp_xover.digits[i] = 0;
    p.lp_q.value[i] = 7071;
    p.lp_q.digits[i] = 4;
    p.hp_q.value[i] = 55 + i;
    p.hp_q.digits[i] = 2;
    p.eq_hi_l.value[i] = 5;
    p.eq_hi_l.digits[i] = 1;
    p.volume.value[i] = 125 + i;
    p.volume.digits[i] = 2;
    // 340000 is one millisecond of sound travel. Way 3 gets 1020000, which is 3 ms, or 288 samples
    // at the 96000 set above and 144 at 48000. Being on a sample boundary, it comes back
    // unchanged.
    p.delay[i][0] = p.delay[i][1] = 340000 * (i + 1);  // whole milliseconds: whole samples at every rate
  }
  for (int j = 0; j < 3; ++j) p.link[j] = j != 1;
  for (int k = 0; k < 8; ++k) p.mask[k] = k % 3 != 1;
  p.bits = 24;
  for (int b = 0; b < 8; ++b)
    for (int i = 0; i < 4; ++i) {
      // Over the eight bands each of the four ways runs through all eight types. Way 2, for
      // example, starts with type 1 and ends with type 0.
      p.eq_ls[b].type[i] = static_cast<uint32_t>((b + i) % 8);
      p.eq_ls[b].freq.value[i] = 100025 + b;
      p.eq_ls[b].freq.digits[i] = 2;
      p.eq_ls[b].q.value[i] = 15;
      p.eq_ls[b].q.digits[i] = 1;
      // Gains run from -3.5 to -2.8, so the sign has to survive the round trip as well.
      p.eq_ls[b].gain.value[i] = -35 + b;
      p.eq_ls[b].gain.digits[i] = 1;
      p.eq_ls_bw[b].value[i] = 225;
      p.eq_ls_bw[b].digits[i] = 2;
    }
  // The diagonal value needs more than 32 bits, while the largest value off it is 1234567 * 13 =
  // 16049371. Both sizes must pass through the fields.
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) p.matrix[r][c] = r == c ? 100000000000 : 1234567 * (r + c);
  p.balance = {{9, 11}, {1, 1}};
  p.master_vol = {25, 1};
  p.output = L"Wasapi: not attached";
  // No control shows this value. It has to match what get_params fills in, or comparing whole
  // profiles would fail.
  p.coef_e11[0] = 99978000000;
  return p;
}

// These tests look at the controls alone: no main windows are registered and the profile is not
// listed in the settings. The fixture owns one editor at a time and deletes it itself, since no
// test here closes the window.
class profile_editor_test : public ::testing::Test {
 public:  // the edge-case table's checks read the fixture
  void SetUp() override {
    g_t::test::init_com();
    g_t::main_windows_t::set(nullptr);
  }
  void TearDown() override {
    delete editor;
    g_t::test::remove_tree(g_t::ch_div_dir());
  }
  // Builds the editor on `p` as stored in, and read back from, its ".chd" file.
  ch_div_config_t* open(const ch_div_params_t& p) {
    EXPECT_TRUE(p.save());
    // This object ends with the function, so the editor must take what it needs while it is being
    // built and keep no pointer to it.
    ch_div_params_t stored;
    EXPECT_TRUE(stored.load(p.name.c_str()));
    // The previous editor goes first, which lets a test open one profile after another. Pointers
    // to its fields or windows are invalid from here on.
    delete editor;
    editor = new ch_div_config_t(&owner, &stored);
    return editor;
  }
  ch_div_params_t read_back() const {
    ch_div_params_t out;
    editor->get_params(&out);
    return out;
  }
  static std::wstring combo_text(HWND combo, int index) {
    // CB_GETLBTEXT takes no buffer size, so entries must stay below 512 characters. The zeroed
    // buffer gives an empty string if the index is not valid.
    wchar_t text[512] = {};
    ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
  }
  // The result is -1 when nothing is selected, which the edge case of an unknown rate relies on.
  static int selection(HWND combo) { return static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)); }
  // Texts keep the order of the list, so a position in the result is also the combo box's index.
  static std::vector<std::wstring> entries(HWND combo) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) texts.push_back(combo_text(combo, i));
    return texts;
  }
  // Chooses entry `index` of a list as the user would: the editor hears of it.
  void choose(HWND combo, int index) {
    ::SendMessageW(combo, CB_SETCURSEL, index, 0);
    ::SendMessageW(editor->hwnd(), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
  }
  static bool enabled(const std::unique_ptr<g_t::dragging_input_float_t>& field) {
    return ::IsWindowEnabled(field->hwnd()) != FALSE;
  }
  // The position is relative to the editor's client area, so moving the editor does not change it.
  // It becomes smaller, and may turn negative, as the content scrolls down.
  int child_y(HWND child) const {
    RECT r;
    ::GetWindowRect(child, &r);
    POINT p = {r.left, r.top};
    ::ScreenToClient(editor->hwnd(), &p);
    return p.y;
  }

  g_t::test::overlay_stand_in_t overlay;
  g_t::test::plain_main_window_t owner{0, RECT{0, 0, 400, 300}};
  ch_div_config_t* editor = nullptr;
};

TEST_F(profile_editor_test, reads_back_every_field_it_was_built_with_and_later_given) {
  const ch_div_params_t p = shown_fields_profile();
  open(p);
  EXPECT_EQ(g_t::test::window_text_of(editor->hwnd()), L"fixture");
  ch_div_params_t out = read_back();
  EXPECT_TRUE(out == p);
  // Way 3 is checked on its own: 340000 * 3.
  EXPECT_EQ(out.delay[2][0], 1020000);
  EXPECT_EQ(out.output, L"Wasapi: not attached");

  // The same through set_params, with every value moved again (and the name kept as the editor's).
  ch_div_params_t q = p;
  q.name = L"other";
  q.ways = 2;
  q.bits = 32;
  q.filter_type = 0;
  q.out_samp = 48000;  // the delays snap at the rate the editor was built with: whole ms stay whole
  for (int i = 0; i < 4; ++i) {
    // Value and digit count change together, so way 2 goes from 2500.6 (25006 with one digit) to
    // 251.06 (25106 with two).
    q.lp_xover.value[i] += 100;
    q.lp_xover.digits[i] = 2;
    q.eq_ls[7].type[i] = 3;
    q.eq_ls_bw[7].value[i] = 700;
  }
  // Only [7][0] changes and [0][7] does not, so swapped row and column would show here, which the
  // symmetric values of the fixture profile could not reveal.
  q.matrix[7][0] = 5;
  q.master_vol = {99, 1};
  editor->set_params(q);
  out = read_back();
  // set_params leaves the name alone, so the expected profile gets the editor's name back before
  // the comparison.
  q.name = L"fixture";
  EXPECT_TRUE(out == q);
  EXPECT_EQ(g_t::test::window_text_of(editor->hwnd()), L"fixture");
  EXPECT_EQ(editor->params.name, L"fixture");

  // The double copies follow the fixed-point values; bands 7 and 8 have none.
  EXPECT_DOUBLE_EQ(out.lp_xover_f64[1], 251.06);
  EXPECT_DOUBLE_EQ(out.master_vol_f64, 9.9);
  // Band 6 holds 100025 + 5 with two digits, which is 1000.30.
  EXPECT_DOUBLE_EQ(out.eq_ls_f64[5].freq[2], 1000.3);
  EXPECT_DOUBLE_EQ(out.eq_ls_f64[0].gain[0], -3.5);
}

TEST_F(profile_editor_test, edge_cases_of_building_and_reading_back) {
  struct case_t {
    const char* what;
    // Both members are plain function pointers, so the lambdas cannot capture anything. The check
    // gets the fixture as a parameter instead.
    void (*change)(ch_div_params_t& p);
    void (*check)(profile_editor_test* t, const ch_div_params_t& out);
  };
  const case_t cases[] = {
      {"a rate outside the table selects none and reads back as the first",
       [](ch_div_params_t& p) { p.out_samp = 50000; },
       [](profile_editor_test* t, const ch_div_params_t& out) {
         // The list shows no selection, yet reading back must still give a usable rate, so
         // get_params falls to the first one.
         EXPECT_EQ(selection(t->editor->out_samp_combo), -1);
         EXPECT_EQ(out.out_samp, 44100u);
       }},
      {"bits outside 16, 24, 32 show 16bit",
       [](ch_div_params_t& p) { p.bits = 20; },
       [](profile_editor_test* t, const ch_div_params_t& out) {
         EXPECT_EQ(combo_text(t->editor->bits_combo, selection(t->editor->bits_combo)), L"16bit");
         EXPECT_EQ(out.bits, 16u);
       }},
      {"an absent output is kept as a last entry",
       [](ch_div_params_t& p) { p.output = L"DirectSound: gone"; },
       [](profile_editor_test* t, const ch_div_params_t& out) {
         const auto listed = entries(t->editor->output_combo);
         ASSERT_FALSE(listed.empty());
         EXPECT_EQ(listed.back(), L"DirectSound: gone");
         // The absent device is also the selected entry, so reading back returns its name and does
         // not switch the profile to another output.
         EXPECT_EQ(selection(t->editor->output_combo), static_cast<int>(listed.size()) - 1);
         EXPECT_EQ(out.output, L"DirectSound: gone");
       }},
      {"an empty output selects the first device",
       [](ch_div_params_t& p) { p.output.clear(); },
       [](profile_editor_test* t, const ch_div_params_t& out) {
         EXPECT_EQ(selection(t->editor->output_combo), 0);
         EXPECT_EQ(out.output, combo_text(t->editor->output_combo, 0));
       }},
      {"a delay drops to the start of its whole-sample run",
       [](ch_div_params_t& p) {
         p.out_samp = 48000;  // one sample is 7.083 mm
         // One sample is about 7083.3 units at 48000, so 345000 is some 48.7 samples. The editor
         // drops that to 48 whole samples, which is 340000 again.
         p.delay[1][0] = p.delay[1][1] = 345000;
       },
       [](profile_editor_test* t, const ch_div_params_t& out) {
         EXPECT_EQ(t->editor->delay[1]->get_value(), 340000);
         EXPECT_EQ(out.delay[1][0], 340000);
         EXPECT_EQ(out.delay[1][1], 340000);
       }},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a default profile and changes only the fields it is about.
    ch_div_params_t p;
    p.name = L"edge";
    c.change(p);
    open(p);
    c.check(this, read_back());
  }
}

TEST_F(profile_editor_test, a_dragged_digit_count_comes_back) {
  ch_div_params_t p = shown_fields_profile();
  open(p);
  g_t::dragging_input_float_t* field = editor->lp_xover[0].get();  // 2500.5: the point is column 1
  RECT rc;
  ::GetClientRect(field->hwnd(), &rc);
  // Subtracting one cell and a few pixels from the right edge lands in the second cell from the
  // right, where the decimal point of a number with one decimal sits.
  const int point_x = rc.right - g_t::dragging_input_t::cell_w * 1 - 4;
  ::SendMessageW(field->hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point_x, 8));
  ::SendMessageW(field->hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(point_x - 2 * g_t::dragging_input_t::cell_w, 8));
  ::SendMessageW(field->hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(point_x - 2 * g_t::dragging_input_t::cell_w, 8));
  const ch_div_params_t out = read_back();
  // Dragging the point two cells to the left raises the digits from 1 to 3. The value is scaled by
  // 100 to match, from 25005 to 2500500, so the number itself is still 2500.5.
  EXPECT_EQ(out.lp_xover.digits[0], 3u);
  EXPECT_EQ(out.lp_xover.value[0], 2500500);
  EXPECT_DOUBLE_EQ(out.lp_xover_f64[0], 2500.5);
}

TEST_F(profile_editor_test, band_types_enable_their_own_fields) {
  open(shown_fields_profile());
  struct row_t {
    const char* type;
    bool freq, q, bw, gain;
  };
  // Rows follow the order of the type list. Shelves and low and high pass use Q, while peeking,
  // band pass and notch use bandwidth, so the two are never enabled together. Gain belongs to the
  // shelves and peeking.
  const row_t rows[8] = {
      {"none", false, false, false, false},      {"low shelf", true, true, false, true},
      {"high shelf", true, true, false, true},   {"peeking", true, false, true, true},
      {"band pass", true, false, true, false},   {"notch", true, false, true, false},
      {"low pass", true, true, false, false},    {"hi pass", true, true, false, false},
  };
  for (int type = 0; type < 8; ++type) {
    SCOPED_TRACE(rows[type].type);
    choose(editor->eq_ls_type_combo[2][1], type);
    EXPECT_EQ(enabled(editor->eq_ls_freq[2][1]), rows[type].freq);
    EXPECT_EQ(enabled(editor->eq_ls_q[2][1]), rows[type].q);
    EXPECT_EQ(enabled(editor->eq_ls_bw[2][1]), rows[type].bw);
    EXPECT_EQ(enabled(editor->eq_ls_gain[2][1]), rows[type].gain);
  }
}

TEST_F(profile_editor_test, the_filter_family_and_section_types_enable_precision_sections_and_q) {
  open(shown_fields_profile());
  for (int family = 0; family < 3; ++family)
    for (int section = 0; section < 6; ++section) {
      SCOPED_TRACE(testing::Message() << "family " << family << " section " << section);
      // The sections are chosen before the family, so the Q fields must be worked out again when
      // the family changes, and not only when a section does.
      choose(editor->lp_filter_types_combo[3], section);
      choose(editor->hp_filter_types_combo[0], section);
      choose(editor->filter_type_combo, family);
      const bool iir = family == 2, q = iir && section == 1;  // only "biquad 2nd" takes a Q
      EXPECT_EQ(::IsWindowEnabled(editor->acc_combo) != FALSE, iir);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(::IsWindowEnabled(editor->lp_filter_types_combo[i]) != FALSE, iir);
        EXPECT_EQ(::IsWindowEnabled(editor->hp_filter_types_combo[i]) != FALSE, iir);
      }
      // Only the two ways whose section was set above are checked, because the others keep the
      // types of the fixture profile.
      EXPECT_EQ(enabled(editor->lp_q[3]), q);
      EXPECT_EQ(enabled(editor->hp_q[0]), q);
    }
}

TEST_F(profile_editor_test, scrolling_moves_every_child_but_the_information_box) {
  open(shown_fields_profile());
  const int range = editor->scroll_range();
  RECT client;
  ::GetClientRect(editor->hwnd(), &client);
  // The steps below use thumb positions up to 50 and need room to move in, so a window that shows
  // nearly all the content would make them meaningless.
  ASSERT_GT(range, 100);
  EXPECT_EQ(range, editor->content_height - client.bottom);
  HWND child = editor->lp_xover[0]->hwnd();
  const int child_top = child_y(child), info_top = child_y(editor->info_edit);

  // The thumb is as long as the window is to the content.
  SCROLLINFO bar = {sizeof bar, SIF_ALL};
  ::GetScrollInfo(editor->hwnd(), SB_VERT, &bar);
  EXPECT_EQ(bar.nPage, static_cast<UINT>(client.bottom));
  // A Windows scroll bar stops at nMax - nPage + 1, so this must equal the editor's own range for
  // the thumb to reach the end exactly.
  EXPECT_EQ(bar.nMax - static_cast<int>(bar.nPage) + 1, range);

  // A line is a row, a page the window's height.
  const int row = ch_div_config_t::row_h, page = client.bottom;
  // `thumb` goes into the high word of the message and matters only for the two thumb requests.
  struct step_t {
    int request, thumb, expected;
  };
  // Each step starts where the one before it ended. Tracking the thumb to 50 leaves the content at
  // 0, and only the final position moves it. The last step leaves 30, from which the wheel turns
  // below start.
  const step_t steps[] = {
      {SB_LINEUP, 0, 0},          {SB_LINEDOWN, 0, row},         {SB_PAGEDOWN, 0, std::min(row + page, range)},
      {SB_TOP, 0, 0},             {SB_LINEDOWN, 0, row},         {SB_LINEDOWN, 0, 2 * row},
      {SB_PAGEUP, 0, 0},          {SB_THUMBTRACK, 50, 0},        {SB_THUMBPOSITION, 50, 50},
      {SB_BOTTOM, 0, range},      {SB_LINEDOWN, 0, range},       {SB_PAGEDOWN, 0, range},
      {SB_THUMBPOSITION, range - 1, range - 1},                  {SB_LINEDOWN, 0, range},
      {SB_LINEUP, 0, range - row},                               {SB_PAGEUP, 0, std::max(range - row - page, 0)},
      {SB_TOP, 0, 0},             {SB_PAGEUP, 0, 0},             {SB_THUMBPOSITION, 30, 30},
  };
  for (const step_t& s : steps) {
    SCOPED_TRACE(testing::Message() << "request " << s.request << " thumb " << s.thumb);
    ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(s.request, s.thumb), 0);
    EXPECT_EQ(editor->scroll_pos(), s.expected);
    // The editor's position and that of the scroll bar are checked separately, as they have to
    // stay equal after each request.
    EXPECT_EQ(::GetScrollPos(editor->hwnd(), SB_VERT), s.expected);
    EXPECT_EQ(child_y(child), child_top - s.expected);
    EXPECT_EQ(child_y(editor->info_edit), info_top);
  }

  // The wheel scrolls by the system's rows per notch (away from the user: up), also a turn that a number
  // field with the focus passes on because the pointer is elsewhere (over the row labels).
  UINT lines = 3;
  ::SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // With the usual setting of 3 lines a notch moves three rows.
  const int notch = static_cast<int>(lines) * row;
  POINT label = {20, 200};
  ::ClientToScreen(editor->hwnd(), &label);
  // WM_MOUSEWHEEL carries the pointer in screen coordinates, which is why the label's point was
  // converted first.
  const LPARAM over_label = MAKELPARAM(label.x, label.y);
  struct turn_t {
    const char* what;
    HWND to;
    int delta, expected;
  };
  // Turns add up like the steps above. Half a notch is 60 of 120, so the first half is only
  // remembered and the second completes a move. The final three notches would pass the top and
  // stop at 0.
  const turn_t turns[] = {
      {"a notch towards the user", editor->hwnd(), -WHEEL_DELTA, 30 + notch},
      {"a notch away", editor->hwnd(), WHEEL_DELTA, 30},
      {"half a notch: nothing yet", editor->hwnd(), -WHEEL_DELTA / 2, 30},
      {"the other half", editor->hwnd(), -WHEEL_DELTA / 2, 30 + notch},
      {"passed on by a number field", editor->volume[0]->hwnd(), -WHEEL_DELTA, 30 + 2 * notch},
      {"not beyond the top", editor->hwnd(), 3 * WHEEL_DELTA, 0},
  };
  for (const turn_t& t : turns) {
    ::SendMessageW(t.to, WM_MOUSEWHEEL, MAKEWPARAM(0, t.delta), over_label);
    EXPECT_EQ(editor->scroll_pos(), t.expected) << t.what;
    EXPECT_EQ(child_y(child), child_top - t.expected) << t.what;
  }
  ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 30), 0);

  // A resize sets the range again and keeps the position within it; the width stays fixed.
  RECT window;
  ::GetWindowRect(editor->hwnd(), &window);
  const int start_h = window.bottom - window.top;
  ::SetWindowPos(editor->hwnd(), nullptr, 0, 0, window.right - window.left + 100, start_h - 200,
                 SWP_NOMOVE | SWP_NOZORDER);
  // The window asked to be 200 lower, so 200 more of the content is hidden and the range grows by
  // as much. A position of 30 is still within it.
  EXPECT_EQ(editor->scroll_range(), range + 200);
  EXPECT_EQ(editor->scroll_pos(), 30);
  RECT resized;
  ::GetWindowRect(editor->hwnd(), &resized);
  // The resize asked for 100 more in width, which the editor must refuse.
  EXPECT_EQ(resized.right - resized.left, editor->fixed_width);
  ::SendMessageW(editor->hwnd(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(editor->scroll_pos(), range + 200);
  ::SetWindowPos(editor->hwnd(), nullptr, 0, 0, editor->fixed_width, start_h - 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(editor->scroll_range(), range + 100);
  // Growing the window by 100 at the very bottom makes the old position too large. It has to fall
  // to the new end, and the children have to move down with it.
  EXPECT_EQ(editor->scroll_pos(), range + 100);
  EXPECT_EQ(child_y(child), child_top - (range + 100));
  EXPECT_EQ(child_y(editor->info_edit), info_top);
}

TEST(output_names_test, renderers_need_directsound_and_no_name_comes_twice) {
  // The first list holds output names and the second endpoint names. WaveOut is dropped, and names
  // differing only in case count as one: "DIRECTSOUND: speakers" and the endpoint "a" vanish.
  // "Wasapi: A" is named by both lists and appears once.
  const std::vector<std::wstring> names = g_t::merge_output_names(
      {L"Default DirectSound Device", L"Default WaveOut Device", L"directsound: Speakers", L"DIRECTSOUND: speakers",
       L"Wasapi: A"},
      {L"A", L"Speakers", L"a"});
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Default DirectSound Device", L"directsound: Speakers",
                                              L"Wasapi: A", L"Wasapi-E: A", L"Wasapi: Speakers",
                                              L"Wasapi-E: Speakers"}));
}

TEST_F(profile_editor_test, outputs_list_each_endpoint_shared_then_exclusive_and_only_directsound_renderers) {
  ch_div_params_t p;
  p.name = L"outputs";
  open(p);
  // This list comes from the machine the test runs on, so the test needs an output endpoint called
  // velkin_stereo there.
  const auto listed = entries(editor->output_combo);
  bool stereo_pair = false;
  for (size_t i = 0; i < listed.size(); ++i) {
    const std::wstring& name = listed[i];
    // The exclusive entry must come directly after the shared one. The bound keeps a shared entry
    // at the very end from reading past the list.
    if (name == L"Wasapi: velkin_stereo")
      stereo_pair = i + 1 < listed.size() && listed[i + 1] == L"Wasapi-E: velkin_stereo";
    // Wasapi entries of both modes are accepted as they are. What remains must name DirectSound in
    // some mix of upper and lower case.
    if (name.starts_with(L"Wasapi: ") || name.starts_with(L"Wasapi-E: ")) continue;
    std::wstring lower = name;
    for (auto& c : lower) c = static_cast<wchar_t>(::towlower(c));
    EXPECT_NE(lower.find(L"directsound"), std::wstring::npos) << testing::PrintToString(name);
  }
  EXPECT_TRUE(stereo_pair);
}

// Run by its own ctest entry, whose environment sends the sound client to no server at all; the
// environment a Windows program gives its children does not reach their sound client.
TEST(output_names_test, without_a_sound_server_no_wasapi_output_is_listed) {
  wchar_t flag[8] = {};
  // The call returns 0 when the variable is not set, so an ordinary run skips here. Its content
  // does not matter, only that there is some.
  if (!::GetEnvironmentVariableW(L"VELKIN_NO_SOUND_SERVER", flag, 8)) GTEST_SKIP() << "run by its own ctest entry";
  // This test has no fixture whose SetUp would prepare COM, so it does that itself before listing
  // outputs.
  g_t::test::init_com();
  // The prefix without a colon catches both the shared "Wasapi: " and the exclusive "Wasapi-E: "
  // names.
  for (const std::wstring& name : g_t::list_output_names())
    EXPECT_FALSE(name.starts_with(L"Wasapi")) << testing::PrintToString(name);
}

}  // namespace
