// The channel divider's main window driving the real audio engine on the test session's sinks: Play and
// Stop with the engine's threads and timer 1, changes of input and profile and when they restart the
// engine, devices that do not open, and the automatic input mute. Wine gives a loopback stream no capture
// service, so where the window's input is a loopback the engine is built on that sink's monitor instead.
#include <gtest/gtest.h>
#include <windows.h>
#include <endpointvolume.h>
#include <mmdeviceapi.h>

#include <string>

#include "ch_div/engine/endpoints.h"
#include "ch_div/engine/output_volume.h"
#include "ch_div/window/menu_items.h"
#include "tests/ch_div/window_test_support.h"

namespace {

using g_t::com_ptr_t;
using g_t::main_window_t;

// These are input names as the main window's menu lists them, prefix included, because id_of looks
// the menu entries up by this text.
constexpr wchar_t stereo_monitor[] = L"Line in: Monitor of velkin_stereo";
constexpr wchar_t surround_monitor[] = L"Line in: Monitor of velkin_7_1";
constexpr wchar_t stereo_loopback[] = L"Loopback: velkin_stereo";

// A thread's own handle, kept after the engine that owns the original is gone.
struct thread_copy_t {
  g_t::handle_t handle;
  // An open handle keeps the thread object alive, so its state and id can still be asked for after
  // the engine has closed its own handle. The copy must be taken while the engine exists. If
  // duplicating fails, the handle stays null.
  explicit thread_copy_t(HANDLE thread) {
    HANDLE copy = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), thread, ::GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    handle.reset(copy);
  }
  // A thread handle is signalled when its thread ends. The zero timeout makes this a question
  // about now, without waiting for a thread that is still finishing.
  bool ended() const { return ::WaitForSingleObject(handle.get(), 0) == WAIT_OBJECT_0; }
  DWORD id() const { return ::GetThreadId(handle.get()); }
};

struct engine_control : g_t::test::ch_div_window_fixture {
  void SetUp() override {
    // The base fixture goes first, and its choice of input is then replaced. A monitor opens as a
    // line input, which a loopback does not do here, so tests can play without further setup.
    ch_div_window_fixture::SetUp();
    params->player_audio_input = stereo_monitor;
  }
  // 24-bit output on all eight channels of the 7.1 sink at 48 kHz.
  ch_div_params_t& add_playable(const std::wstring& name, const std::wstring& output = L"Wasapi: velkin_7_1") {
    ch_div_params_t& p = add_profile(name, output);
    p.out_samp = 48000;
    p.bits = 24;
    for (auto& m : p.mask) m = 1;
    return p;
  }
  // The engine takes the loopback's sink monitor where the window chose the loopback.
  void capture_loopbacks_from_monitors() {
    // Only the name given to the engine changes: "Loopback: " is ten characters, so "Loopback:
    // velkin_stereo" becomes "Line in: Monitor of velkin_stereo". The window still has the
    // loopback as its input and treats it as one for muting. The function belongs to the window,
    // so it must be set after open() and before Play, and again for each new window.
    window->make_engine = [](HWND w, const ch_div_params_t& profile, const wchar_t* input) {
      std::wstring name = input;
      if (name.rfind(L"Loopback: ", 0) == 0) name = L"Line in: Monitor of " + name.substr(10);
      return std::make_unique<g_t::ch_div_t>(w, profile, name.c_str());
    };
  }
  // Whether timer 1 runs; it is started again when it did.
  bool ui_timer_runs() {
    // KillTimer succeeds only for a timer that exists, so stopping it is the way to ask. A running
    // timer is set again with 200 ms; when there was none, nothing is changed.
    if (!::KillTimer(window->handle, main_window_t::ui_timer)) return false;
    ::SetTimer(window->handle, main_window_t::ui_timer, 200, nullptr);
    return true;
  }
  // Asks for both the engine and the pressed button, so a window whose button disagrees with its
  // engine does not count as playing.
  bool playing() { return window->engine && window->play_button().state == 1; }
  static bool muted(IAudioEndpointVolume* volume) {
    BOOL m = FALSE;
    volume->GetMute(&m);
    return m != FALSE;
  }
};

TEST_F(engine_control, play_without_a_profile_of_the_checked_name_does_nothing) {
  open();
  command(main_window_t::cmd_play);
  EXPECT_FALSE(window->engine);
  EXPECT_EQ(window->play_button().state, 0);
  EXPECT_FALSE(ui_timer_runs());
}

TEST_F(engine_control, play_starts_the_engine_with_both_threads_and_timer_1_and_play_again_stops_it) {
  add_playable(L"a");
  open();
  command(main_window_t::cmd_play);
  ASSERT_TRUE(playing());
  EXPECT_TRUE(window->engine->running);
  // The copies are taken now because the second Play destroys the engine together with its own
  // handles.
  thread_copy_t input(window->engine->input_thread.get()), output(window->engine->output_thread.get());
  EXPECT_FALSE(input.ended());
  EXPECT_FALSE(output.ended());
  EXPECT_TRUE(ui_timer_runs());

  command(main_window_t::cmd_play);
  EXPECT_FALSE(window->engine);
  EXPECT_EQ(window->play_button().state, 0);
  // ended() does not wait, so both threads must already be finished when the command returns. Stop
  // has to join them and not merely ask them to end.
  EXPECT_TRUE(input.ended());
  EXPECT_TRUE(output.ended());
  EXPECT_FALSE(ui_timer_runs());
}

TEST_F(engine_control, choosing_the_checked_input_or_profile_again_keeps_the_engine) {
  add_playable(L"a");
  open();
  command(main_window_t::cmd_play);
  ASSERT_TRUE(playing());
  thread_copy_t input(window->engine->input_thread.get());
  // The address alone would not prove that the engine was kept, since a new one could be allocated
  // at the same place. The thread checks below rule that out.
  const g_t::ch_div_t* engine = window->engine.get();
  EXPECT_EQ(command(id_of(*window->input_menu, stereo_monitor)), 0);
  EXPECT_EQ(command(g_t::profile_first_id), 0);
  EXPECT_EQ(window->engine.get(), engine);
  EXPECT_EQ(::GetThreadId(window->engine->input_thread.get()), input.id());
  EXPECT_FALSE(input.ended());
}

TEST_F(engine_control, another_input_or_profile_while_playing_joins_the_old_threads_and_starts_a_new_engine) {
  add_playable(L"a");
  add_playable(L"b", L"DirectSound: velkin_7_1");
  params->player_audio_output = L"a";
  open();
  // The rows run one after the other on the same window, so the second starts from what the first
  // left: the surround monitor stays the input while the profile changes from a to b. The table is
  // built after open() because id_of needs the filled menu.
  struct {
    const char* label;
    int id;
    std::wstring input, profile;
  } cases[] = {
      {"input", id_of(*window->input_menu, surround_monitor), surround_monitor, L"a"},
      {"profile", g_t::profile_first_id + 1, surround_monitor, L"b"},
  };
  command(main_window_t::cmd_play);
  for (auto& c : cases) {
    ASSERT_TRUE(playing()) << c.label;
    thread_copy_t input(window->engine->input_thread.get()), output(window->engine->output_thread.get());
    command(c.id);
    // The old threads must be finished by the time the command returns, although a new engine is
    // already playing. Two engines are not left running side by side.
    EXPECT_TRUE(input.ended()) << c.label;
    EXPECT_TRUE(output.ended()) << c.label;
    ASSERT_TRUE(playing()) << c.label;
    EXPECT_NE(::GetThreadId(window->engine->input_thread.get()), input.id()) << c.label;
    EXPECT_EQ(window->current_input(), c.input) << c.label;
    EXPECT_EQ(window->engine->dsp->current_params().name, c.profile) << c.label;
    EXPECT_EQ(params->player_audio_input, c.input) << c.label;
    EXPECT_EQ(params->player_audio_output, c.profile) << c.label;
    EXPECT_TRUE(ui_timer_runs()) << c.label;
  }
}

TEST_F(engine_control, a_profile_chosen_without_take_over_plays_but_the_stored_default_stays) {
  add_playable(L"a");
  add_playable(L"b");
  params->player_audio_output = L"a";
  params->player_audio_output_take_over = 0;
  open();
  command(main_window_t::cmd_play);
  // The second profile's menu id is the first id plus one, so this chooses b. With take-over off
  // the engine changes to b, while the stored output stays a for the next start.
  command(g_t::profile_first_id + 1);
  ASSERT_TRUE(playing());
  EXPECT_EQ(window->engine->dsp->current_params().name, L"b");
  EXPECT_EQ(params->player_audio_output, L"a");
}

TEST_F(engine_control, a_changed_profile_keeps_the_engine_unless_its_stream_formats_change) {
  ch_div_params_t& profile = add_playable(L"a");
  add_playable(L"b");
  open();
  command(main_window_t::cmd_play);
  ASSERT_TRUE(playing());
  struct {
    const char* label;
    void (*change)(ch_div_params_t& p);
    const wchar_t* name;
    bool restarts;
  } cases[] = {
      {"crossover frequency", [](ch_div_params_t& p) { p.lp_xover.value[0] -= p.lp_xover.value[0] / 4; }, L"a",
       false},
      {"another profile's bits", [](ch_div_params_t& p) { p.bits = 16; }, L"b", false},
      {"name differing in case", [](ch_div_params_t& p) { p.bits = 16; }, L"A", false},
      {"output bits", [](ch_div_params_t& p) { p.bits = 16; }, L"a", true},
  };
  // The rows share one engine, so the one that restarts it comes last. A row for b changes a
  // profile that is not playing. The row for "A" has the same changed bits as the last one, but
  // its name does not match the playing "a" exactly, so the engine is kept.
  for (auto& c : cases) {
    ch_div_params_t changed = *params->get_ch_div_params(c.name);
    c.change(changed);
    changed.name = c.name;
    thread_copy_t input(window->engine->input_thread.get());
    // A copy, not a reference, so that it still holds the old values after the update or after the
    // engine has been replaced.
    const auto before = window->engine->dsp->current_params();
    // For the playing profile the stored copy is changed first, through the reference add_playable
    // returned, and the window is told afterwards. The other rows leave the stored profiles as
    // they are.
    if (changed.name == L"a") profile = changed;
    window->update_ch_div_params(&changed);
    ASSERT_TRUE(playing()) << c.label;
    EXPECT_EQ(input.ended(), c.restarts) << c.label;
    EXPECT_EQ(::GetThreadId(window->engine->input_thread.get()) != input.id(), c.restarts) << c.label;
    // Keeping the engine does not mean ignoring the change: for the playing profile the crossover
    // must have new parameters in either case, by an update in place or by a restart.
    if (c.name == std::wstring(L"a")) {
      EXPECT_FALSE(window->engine->dsp->current_params() == before) << c.label;
    }
  }
  EXPECT_EQ(window->engine->dsp->current_params().bits, 16u);
}

TEST_F(engine_control, devices_that_do_not_open_leave_the_window_stopped_with_nothing_muted) {
  add_playable(L"a", L"Wasapi: no such device");
  params->player_audio_input = stereo_loopback;
  params->player_audio_auto_input_mute = 1;
  open();
  // No engine will exist to lend its volume interface, so the test looks the sink up itself and
  // reads the mute there.
  com_ptr_t<IMMDeviceCollection> sinks =
      g_t::list_endpoints(eRender, __PRETTY_FUNCTION__, "render endpoints");
  com_ptr_t<IMMDevice> sink = g_t::find_endpoint(sinks.get(), L"velkin_stereo");
  ASSERT_TRUE(sink);
  com_ptr_t<IAudioEndpointVolume> sink_volume;
  ASSERT_EQ(sink->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_INPROC_SERVER, nullptr, sink_volume.put_void()), S_OK);
  // Starts from a known state, so that a mute found at the end can only have been set after this
  // point.
  sink_volume->SetMute(FALSE, nullptr);

  command(main_window_t::cmd_play);
  EXPECT_FALSE(window->engine);
  EXPECT_EQ(window->play_button().state, 0);
  EXPECT_EQ(window->input_mute_button().state, 0);
  EXPECT_FALSE(ui_timer_runs());
  EXPECT_FALSE(muted(sink_volume.get()));
  EXPECT_TRUE(messages.empty()) << "a device that is not listed is not a failure to report";
}

TEST_F(engine_control, an_input_that_refuses_to_open_leaves_the_window_stopped_and_says_which_and_why) {
  // Wine's loopback stream has no capture service: the input is there but does not open.
  add_playable(L"a");
  params->player_audio_input = stereo_loopback;
  open();
  command(main_window_t::cmd_play);
  EXPECT_FALSE(window->engine);
  EXPECT_EQ(window->play_button().state, 0);
  EXPECT_FALSE(ui_timer_runs());
  // Stops the test here when there is no message, since the lines below read messages[0].
  ASSERT_EQ(messages.size(), 1u);
  // In the program's language: the device, what failed, what to do, and the system's code last.
  const std::wstring& text = messages[0].first;
  const std::wstring expected = std::wstring(L"入力ディバイスを開けませんでした: ") + stereo_loopback +
                                L"\nキャプチャサービスを得られませんでした。\nメニューの「入力」で別の入力を選んでください。\n(0x";
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(text.size(), expected.size() + 9) << "eight digits and the bracket end it";
  EXPECT_EQ(text.back(), L')');
  EXPECT_EQ(messages[0].second, main_window_t::title);
}

// In the second row automatic mute has already pressed the button. The command is a toggle, so it
// is sent only while the state is 0; sending it anyway would unmute the input. The third row shows
// that Stop leaves a mute set by hand in place when automatic mute is off.
TEST_F(engine_control, automatic_input_mute_mutes_a_loopback_on_start_and_unmutes_it_on_stop) {
  struct {
    const char* label;
    int auto_mute;
    bool mute_by_hand;
    bool muted_while_playing, muted_after_stop;
  } cases[] = {
      {"automatic", 1, false, true, false},
      {"automatic, muted by hand as well", 1, true, true, false},
      {"by hand only", 0, true, true, true},
      {"neither", 0, false, false, false},
  };
  add_playable(L"a");
  params->player_audio_input = stereo_loopback;
  for (auto& c : cases) {
    params->player_audio_auto_input_mute = c.auto_mute;
    open();
    capture_loopbacks_from_monitors();
    command(main_window_t::cmd_play);
    ASSERT_TRUE(playing()) << c.label;
    // This is a counted copy of the engine's interface. It stays usable after Stop has destroyed
    // the engine, when the mute is read again.
    com_ptr_t<IAudioEndpointVolume> input_volume = window->engine->input_dev_volume;
    ASSERT_TRUE(input_volume) << c.label;
    if (c.mute_by_hand && window->input_mute_button().state == 0) command(main_window_t::cmd_input_mute);
    EXPECT_EQ(muted(input_volume.get()), c.muted_while_playing) << c.label;
    EXPECT_EQ(window->input_mute_button().state, c.muted_while_playing ? 1 : 0) << c.label;
    command(main_window_t::cmd_play);
    EXPECT_EQ(muted(input_volume.get()), c.muted_after_stop) << c.label;
    // The row muted by hand ends with the sink still muted. Clearing it here keeps that from
    // reaching the next row.
    input_volume->SetMute(FALSE, nullptr);
    window.reset();
  }
}

TEST_F(engine_control, a_loopback_muted_while_playing_gets_its_sound_back_when_the_window_goes) {
  add_playable(L"a");
  params->player_audio_input = stereo_loopback;
  open();
  capture_loopbacks_from_monitors();
  command(main_window_t::cmd_play);
  ASSERT_TRUE(playing());
  command(main_window_t::cmd_input_mute);
  // Both copies are taken before the window goes, because the engine goes with it.
  com_ptr_t<IAudioEndpointVolume> input_volume = window->engine->input_dev_volume;
  thread_copy_t output(window->engine->output_thread.get());
  ASSERT_TRUE(muted(input_volume.get()));
  // Destroying the window while it plays must stop the engine, join its threads and unmute the
  // loopback, although no Stop command was given. The checks after it read the sink and the thread
  // through the copies.
  window.reset();
  EXPECT_FALSE(muted(input_volume.get()));
  EXPECT_TRUE(output.ended());
}

TEST_F(engine_control, moving_the_volume_slider_while_muted_plays_the_new_volume) {
  add_playable(L"a");
  open();
  command(main_window_t::cmd_play);
  ASSERT_TRUE(playing());
  ASSERT_TRUE(window->engine->is_shared);
  command(main_window_t::cmd_mute);
  // While muted the engine's volume is 0, so the slider move below has to bring the sound back and
  // not only store a number.
  EXPECT_EQ(window->engine->get_volume(), 0.0f);
  move_volume(50);
  // Position 50 stands for -500 hundredths. The expected value is taken to a scalar and back, so
  // it carries the same rounding as a volume that has been through the engine.
  const int expected = g_t::scalar_to_hundredths(g_t::hundredths_to_scalar(-500));
  EXPECT_EQ(window->mute_button().state, 0);
  EXPECT_EQ(window->get_output_volume(), expected);
  EXPECT_EQ(params->get_volume(L"a"), expected);
  // The move also clears the mute stored for the profile, not just the button.
  EXPECT_FALSE(params->get_mute(L"a"));
}

}  // namespace
