// The channel divider's main window in the test process, without an engine: its frame and layout at
// several DPI settings, its input menu over Wine's endpoints, the stored input and profile checked at start,
// the sliders storing per-profile values, mutes ended by the sliders, the volume-mode menu, the command
// ranges, the topmost switch and the profile folder followed through a shell notification.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "ch_div/window/menu_items.h"
#include "tests/ch_div/window_test_support.h"
#include "tests/support/mouse_input.h"
#include "tests/support/process.h"
#include "tests/support/widget_test_support.h"

namespace {

using g_t::main_window_t;
using g_t::test::ch_div_window_fixture;

using ch_div_window = ch_div_window_fixture;

// A client rectangle starts at 0, 0, so its right and bottom are the width and height the layout
// test compares.
RECT client_rect_of(HWND w) {
  RECT r;
  ::GetClientRect(w, &r);
  return r;
}

// A child's rectangle in its parent's client coordinates.
RECT placed(HWND child) {
  // GetWindowRect answers in screen coordinates; the null source window below means the screen,
  // and the count of 2 converts both corners of the rectangle.
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The first style check wants both bits absent, the second wants all four present, so each
// compares the masked style as a whole. With no profile and nothing stored the sliders start at
// full volume and no gain.
TEST_F(ch_div_window, the_frame_has_its_class_and_title_and_neither_sizing_border_nor_maximise_box) {
  open();
  HWND w = window->handle;
  wchar_t text[256] = {};
  ::GetClassNameW(w, text, 256);
  EXPECT_STREQ(text, L"velkin_player_ch_div_main_window_t");
  ::GetWindowTextW(w, text, 256);
  EXPECT_STREQ(text, L"velkin player ch div");
  const LONG style = ::GetWindowLongW(w, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN),
            WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  EXPECT_TRUE(::IsWindowVisible(w));
  // 101 is the number of positions, 0 to 100.
  EXPECT_EQ(window->volume_slider->size, 101);
  EXPECT_EQ(window->volume_slider->pos, 100);
  EXPECT_EQ(window->gain_slider->pos, 0);
  EXPECT_EQ(window->play_button().state, 0);
}

// A slider is 100 pixels wide at 96 DPI and grows in proportion: 100 * 144 / 96 = 150 and 100 *
// 120 / 96 = 125. On a 96 DPI monitor the setting of 144 gives 144 with is_dpi_abs on or off.
TEST_F(ch_div_window, the_controls_sit_side_by_side_and_the_window_fits_them_at_the_effective_dpi) {
  // The virtual display's monitor is at 96 DPI.
  struct {
    int dpi, is_dpi_abs, effective, slider;
  } cases[] = {{96, 0, 96, 100}, {144, 1, 144, 150}, {144, 0, 144, 150}, {120, 1, 120, 125}};
  for (auto& c : cases) {
    // The settings go in before open, which builds the window from them; a fresh window is made
    // for each case.
    params->dpi = c.dpi;
    params->is_dpi_abs = c.is_dpi_abs;
    open();
    g_t::test::pump_messages(50);
    EXPECT_EQ(window->dpi, c.effective) << c.dpi;
    EXPECT_EQ(window->slider_width, c.slider) << c.dpi;
    // The strips are asked for their own sizes, so the expected layout follows the button sizes at
    // this DPI instead of fixed numbers.
    const SIZE first = window->main_strip->calc_size(), second = window->mute_strip->calc_size();
    RECT client = client_rect_of(window->handle);
    EXPECT_EQ(client.right, first.cx + second.cx + 2 * c.slider) << c.dpi;
    EXPECT_EQ(client.bottom, first.cy) << c.dpi;
    // Left to right, each control starts where the one before it ends: first strip, gain slider,
    // mute strip, volume slider. All share the height of the first strip, which is also the client
    // height.
    struct {
      HWND control;
      LONG left, width;
    } layout[] = {
        {window->main_strip->hwnd(), 0, first.cx},
        {window->gain_slider->hwnd(), first.cx, c.slider},
        {window->mute_strip->hwnd(), first.cx + c.slider, second.cx},
        {window->volume_slider->hwnd(), first.cx + c.slider + second.cx, c.slider},
    };
    for (auto& l : layout) {
      RECT r = placed(l.control);
      EXPECT_EQ(r.left, l.left) << c.dpi;
      EXPECT_EQ(r.right - r.left, l.width) << c.dpi;
      EXPECT_EQ(r.top, 0) << c.dpi;
      EXPECT_EQ(r.bottom, first.cy) << c.dpi;
    }
    window.reset();
  }
}

TEST_F(ch_div_window, on_wine_both_sinks_appear_as_loopback_entries_before_the_line_ins) {
  open();
  const auto& items = window->input_menu->items;
  // id_of gives -1 for a text that is not in the menu, so the lower bounds below also prove that
  // the entries exist.
  int stereo = id_of(*window->input_menu, L"Loopback: velkin_stereo");
  int surround = id_of(*window->input_menu, L"Loopback: velkin_7_1");
  int monitor = id_of(*window->input_menu, L"Line in: Monitor of velkin_stereo");
  EXPECT_GE(stereo, 200);
  EXPECT_LT(stereo, 300);
  EXPECT_GE(surround, 200);
  EXPECT_GE(monitor, 100);
  EXPECT_LT(monitor, 200);
  // first_line_in starts at the number of items, meaning not found yet, and the comparison with
  // that value in the loop keeps later line-ins from replacing the first.
  size_t separators = 0, checked = 0, first_line_in = items.size();
  for (size_t i = 0; i < items.size(); ++i) {
    separators += items[i].id == -1;
    checked += items[i].state == 1;
    if (items[i].id >= 100 && items[i].id < 200 && first_line_in == items.size()) first_line_in = i;
  }
  EXPECT_EQ(separators, 1u);
  EXPECT_EQ(checked, 1u);
  // Checked before 1 is taken away below: at 0 the unsigned index would wrap round.
  ASSERT_GT(first_line_in, 0u);
  EXPECT_EQ(items[first_line_in - 1].id, -1);
  EXPECT_EQ(items.front().state, 1);  // nothing stored: the first entry
  EXPECT_TRUE(window->is_loopback_input());
  EXPECT_EQ(window->input_mute_button().state, 0);
}

// Stored names are matched without regard to case, but the window then reports the menu's own
// spelling: VELKIN_7_1 comes back as velkin_7_1 and B as b. An input that matches no entry, or an
// empty profile name, gives the first entry. The input mute button has state -1 for a line-in and
// 0 for a loopback.
TEST_F(ch_div_window, the_stored_input_and_profile_are_checked_at_start_else_the_first_entries) {
  struct {
    const wchar_t* input;
    const wchar_t* output;
    const wchar_t* checked_input;  // null: the menu's first entry
    const wchar_t* checked_output;
    int input_mute_state;
  } cases[] = {
      {L"line in: monitor of VELKIN_7_1", L"B", L"Line in: Monitor of velkin_7_1", L"b", -1},
      {L"Loopback: velkin_stereo", L"a", L"Loopback: velkin_stereo", L"a", 0},
      {L"Line in: nothing", L"", nullptr, L"a", 0},
  };
  // Added once for all cases, since the settings belong to the fixture and outlive each window.
  add_profile(L"a", L"Wasapi: velkin_7_1");
  add_profile(L"b", L"Wasapi: velkin_7_1");
  for (auto& c : cases) {
    params->player_audio_input = c.input;
    params->player_audio_output = c.output;
    open();
    const std::wstring first = window->input_menu->items.front().text;
    EXPECT_EQ(window->current_input(), c.checked_input ? c.checked_input : first) << c.input;
    EXPECT_EQ(window->current_profile(), c.checked_output) << c.input;
    EXPECT_EQ(window->input_mute_button().state, c.input_mute_state) << c.input;
    window.reset();
  }
}

// With nothing stored the first profile, a, is the current one, so the slider moves are looked up
// under its name. Position 1 shows that the window stores the same truncated numbers as the
// mapping functions: -989 and 1023.
TEST_F(ch_div_window, sliders_store_their_values_for_the_current_profile_and_show_them_again) {
  add_profile(L"a", L"Wasapi: velkin_7_1");
  add_profile(L"b", L"Wasapi: velkin_7_1");
  open();
  struct {
    int pos, volume, pre_volume;
  } cases[] = {{0, -10000, 1000}, {1, -989, 1023}, {50, -500, 3162}, {100, 0, 10000}};
  for (auto& c : cases) {
    move_volume(c.pos);
    move_gain(c.pos);
    EXPECT_EQ(params->get_volume(L"a"), c.volume) << c.pos;
    EXPECT_EQ(params->get_pre_volume(L"a"), c.pre_volume) << c.pos;
  }
  // Two different positions, so that swapped sliders would show when the profile comes back.
  move_volume(37);
  move_gain(12);
  // Another profile shows its own values (none stored: full volume, no gain); the first shows its own again.
  command(g_t::profile_first_id + 1);
  EXPECT_EQ(window->volume_slider->pos, 100);
  EXPECT_EQ(window->gain_slider->pos, 0);
  command(g_t::profile_first_id);
  EXPECT_EQ(window->volume_slider->pos, 37);
  EXPECT_EQ(window->gain_slider->pos, 12);

  // The window writes the text into the caller's buffer: the position travels in the first
  // parameter and the buffer in the second. SendMessageW returns only after the message is
  // handled, so the local array is filled by then.
  wchar_t tip[512] = {};
  ::SendMessageW(window->handle, main_window_t::volume_tip_message, 1, reinterpret_cast<LPARAM>(tip));
  EXPECT_STREQ(tip, L"-19.8dB");
  ::SendMessageW(window->handle, main_window_t::gain_tip_message, 100, reinterpret_cast<LPARAM>(tip));
  EXPECT_STREQ(tip, L"+20.0dB");
}

// The mute command toggles. The second round can start with the same command only because the
// first slider move has already ended the mute, and the ASSERT stops the test if that did not
// hold. Button, image (25 muted, 24 not) and stored setting must agree.
TEST_F(ch_div_window, moving_either_slider_while_muted_ends_the_mute) {
  add_profile(L"a", L"Wasapi: velkin_7_1");
  open();
  for (bool volume : {true, false}) {
    command(main_window_t::cmd_mute);
    ASSERT_EQ(window->mute_button().state, 1);
    EXPECT_EQ(window->mute_button().image, 25);
    EXPECT_TRUE(params->get_mute(L"a"));
    if (volume) {
      move_volume(60);
    } else {
      move_gain(60);
    }
    EXPECT_EQ(window->mute_button().state, 0) << volume;
    EXPECT_EQ(window->mute_button().image, 24) << volume;
    EXPECT_FALSE(params->get_mute(L"a")) << volume;
  }
}

// The exclusive mode is recognised from the start of the profile's output text, without regard to
// case and with or without a space after the colon, as the fourth case shows. Without a profile
// there is no output to judge, and the menu stays closed too.
TEST_F(ch_div_window, the_volume_mode_menu_opens_only_for_a_profile_that_is_not_wasapi_exclusive) {
  struct {
    const wchar_t* profile;  // null: no profile of the checked name
    const wchar_t* output;
    bool opens;
  } cases[] = {
      {L"a", L"Wasapi: velkin_7_1", true},
      {L"a", L"DirectSound: velkin_7_1", true},
      {L"a", L"Wasapi-E: velkin_7_1", false},
      {L"a", L"WASAPI-e:velkin_7_1", false},
      {nullptr, nullptr, false},
  };
  for (auto& c : cases) {
    // The settings outlive each window, so the profile of the previous case has to go first.
    params->profiles.clear();
    if (c.profile) add_profile(c.profile, c.output);
    open();
    g_t::test::activate(window->handle);
    LRESULT answer = ::SendMessageW(window->handle, main_window_t::volume_mode_message, 0, 0);
    // Fetched after the message and tested for null, because a menu that was not opened may have
    // no window yet.
    HWND menu = window->volume_mode_menu->hwnd();
    EXPECT_EQ(menu && ::IsWindowVisible(menu), c.opens) << c.output;
    if (!c.opens) {
      EXPECT_EQ(answer, 0) << c.output;
    }
    // The menu is closed before its owner is destroyed, so no open menu reaches the next case.
    window->volume_mode_menu->hide();
    window.reset();
  }
}

// The two rows act as a pair: checking one clears the other, and the switch is stored under the
// current profile as 1 for soft and 0 for hard. A new profile starts on hard, and a handled
// command answers 1.
TEST_F(ch_div_window, the_volume_mode_commands_check_their_row_and_store_the_switch) {
  add_profile(L"a", L"Wasapi: velkin_7_1");
  open();
  auto state = [&](int id) { return window->volume_mode_menu->get_item(id)->state; };
  EXPECT_EQ(state(main_window_t::cmd_hard_volume), 1);
  EXPECT_EQ(command(main_window_t::cmd_soft_volume), 1);
  EXPECT_EQ(state(main_window_t::cmd_soft_volume), 1);
  EXPECT_EQ(state(main_window_t::cmd_hard_volume), 0);
  EXPECT_EQ(params->get_is_soft_volume(L"a"), 1);
  EXPECT_EQ(command(main_window_t::cmd_hard_volume), 1);
  EXPECT_EQ(state(main_window_t::cmd_hard_volume), 1);
  EXPECT_EQ(params->get_is_soft_volume(L"a"), 0);
}

TEST_F(ch_div_window, entries_beyond_the_command_ranges_do_nothing_and_a_language_asks_for_a_restart) {
  add_profile(L"a", L"Wasapi: velkin_7_1");
  add_profile(L"b", L"Wasapi: velkin_7_1");
  params->lang = L"one.lang";
  open();
  // The rows are put in by hand, so the test needs no language files; they take the ids 1000 and
  // 1001.
  window->language_menu->items = g_t::language_menu_items({L"one.lang", L"two.lang"}, params->lang);
  // 1002 would be the third row of a menu that has two. None of these ids may change the profile
  // or the language, or bring up a message.
  for (int id : {400, 1300, 4, 6, 10, 11, 1002}) command(id);
  EXPECT_EQ(window->current_profile(), L"a");
  EXPECT_EQ(params->lang, L"one.lang");
  EXPECT_TRUE(messages.empty());

  // Row 1001 stores its text as the language and moves the check; the request to restart is
  // recorded as the first message, ahead of the version text.
  command(1001);
  EXPECT_EQ(params->lang, L"two.lang");
  EXPECT_EQ(window->language_menu->items[1].state, 1);
  EXPECT_EQ(window->language_menu->items[0].state, 0);
  command(main_window_t::cmd_version);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], std::make_pair(std::wstring(L"please restart this app."), std::wstring(L"please restart")));
  EXPECT_EQ(messages[1], std::make_pair(std::wstring(L"velkin player ch div ver. 0.900"), std::wstring(L"Version")));
}

// Whether every tooltip window of this thread is among the topmost windows; false when there is none.
bool tooltips_topmost(bool topmost) {
  // The callback has to be a lambda without captures to convert to a plain function pointer, so
  // the wanted state and both counters travel through the LPARAM.
  struct walk_t {
    bool topmost;
    int count = 0, matching = 0;
  } walk{topmost};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL {
        auto* walk = reinterpret_cast<walk_t*>(p);
        wchar_t cls[64] = {};
        ::GetClassNameW(w, cls, 64);
        if (std::wstring(cls) == L"tooltips_t") {
          ++walk->count;
          // Compares the window's topmost bit with the wanted state, so the same count serves for
          // topmost and for not topmost.
          walk->matching += ((::GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) == walk->topmost;
        }
        // TRUE keeps the enumeration going; FALSE would end it at this window.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.count > 0 && walk.matching == walk.count;
}

// The setting is 1 before open, so the window must start topmost; each command then flips window,
// tooltips, menu row and stored setting together. The styles are read from the real windows, not
// from the settings.
TEST_F(ch_div_window, always_on_top_moves_the_window_and_its_tooltips_and_checks_its_row) {
  params->topmost = 1;
  open();
  auto topmost = [&] { return (::GetWindowLongW(window->handle, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
  EXPECT_TRUE(topmost());
  EXPECT_TRUE(tooltips_topmost(true));
  EXPECT_EQ(window->main_menu->get_item(main_window_t::cmd_topmost)->state, 1);
  command(main_window_t::cmd_topmost);
  EXPECT_FALSE(topmost());
  EXPECT_TRUE(tooltips_topmost(false));
  EXPECT_EQ(params->topmost, 0);
  EXPECT_EQ(window->main_menu->get_item(main_window_t::cmd_topmost)->state, 0);
  command(main_window_t::cmd_topmost);
  EXPECT_TRUE(topmost());
  EXPECT_TRUE(tooltips_topmost(true));
  EXPECT_EQ(params->topmost, 1);
  // Turns the switch off again, so the test ends with the window no longer topmost.
  command(main_window_t::cmd_topmost);
}

TEST_F(ch_div_window, a_slider_under_the_real_pointer_shows_its_tooltip_text_over_the_window) {
  // The window is shown and raised after its sliders made their tooltip window.
  add_profile(L"a", L"Wasapi: velkin_7_1");
  open();
  g_t::test::activate(window->handle);
  struct {
    const char* what;
    g_t::trackbar_t* slider;
  } sliders[] = {{"gain", window->gain_slider.get()}, {"volume", window->volume_slider.get()}};
  for (auto& s : sliders) {
    RECT place;
    ::GetWindowRect(s.slider->hwnd(), &place);
    const LONG mid_y = (place.top + place.bottom) / 2;
    HWND tip = s.slider->tooltips->impl->hwnd();
    // From outside the window, as the pointer comes to a slider.
    g_t::test::move_mouse_to({place.left, place.bottom + 100});
    // The tooltip must be hidden first, or the wait for a visible one below could be met by a
    // tooltip left from before.
    ASSERT_TRUE(g_t::test::pump_until(5000, [&] { return !::IsWindowVisible(tip); })) << s.what;
    // Two moves inside the slider, to a third and then to half of its width, so the pointer really
    // travels over it at mid height.
    g_t::test::move_mouse_to({place.left + (place.right - place.left) / 3, mid_y});
    g_t::test::move_mouse_to({place.left + (place.right - place.left) / 2, mid_y});
    ASSERT_TRUE(g_t::test::pump_until(5000, [&] { return ::IsWindowVisible(tip) != FALSE; })) << s.what;
    g_t::test::pump_messages(200);  // the display catches up
    const std::wstring text = s.slider->tooltips->impl->text;
    // The size is tested first, as size() - 2 would wrap round for a shorter text. The number
    // before dB depends on the position, so only the ending is compared.
    EXPECT_TRUE(text.size() > 2 && text.substr(text.size() - 2) == L"dB") << s.what;
    EXPECT_EQ(g_t::test::tooltip_not_seen(tip), "") << s.what;
  }
  // Takes the pointer off the sliders when the test is done.
  g_t::test::move_mouse_to({0, 600});
}

TEST_F(ch_div_window, a_new_profile_file_reaches_the_output_menu_through_a_shell_notification) {
  add_profile(L"a", L"Wasapi: velkin_7_1");
  open();
  EXPECT_NE(window->notification_id, 0u);
  // This profile is written only to the folder and is not added to the settings, so it can reach
  // the menu only if the window reads the folder again.
  ch_div_params_t fresh;
  fresh.name = L"fresh";
  ASSERT_TRUE(fresh.save(params->profile_dir() + L"\\"));
  const std::wstring path = params->profile_dir() + L"\\fresh.chd";
  ::SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW | SHCNF_FLUSH, path.c_str(), nullptr);
  // The notification reaches the window as a message, so the condition pumps messages itself
  // before it looks. The new profile is expected in the second row, right after a.
  bool arrived = g_t::test::wait_until(5000, [&] {
    g_t::test::pump_messages(10);
    return id_of(*window->output_menu, L"fresh") == g_t::profile_first_id + 1;
  });
  EXPECT_TRUE(arrived);
  // Profile a exists only in memory, with no file in the folder; it must stay in the list and stay
  // current after the folder is read.
  EXPECT_EQ(window->current_profile(), L"a");
  ASSERT_NE(params->get_ch_div_params(L"fresh"), nullptr);
}

TEST_F(ch_div_window, a_missing_profile_folder_is_made_so_that_it_can_be_watched) {
  // Confirms that neither the fixture nor the settings made the folder, so its presence after open
  // is the window's doing.
  ASSERT_EQ(::GetFileAttributesW(params->profile_dir().c_str()), INVALID_FILE_ATTRIBUTES);
  open();
  EXPECT_NE(::GetFileAttributesW(params->profile_dir().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(window->notification_id, 0u);
}

}  // namespace
