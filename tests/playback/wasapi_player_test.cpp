// The playback process on a "Wasapi: " output, driven through its pipe as the main program drives it, with
// the real renderer process it starts: playing, seeking and ending through the renderer of the video
// window, the volume through the soft gain and the stream volume, the gapless hand-over between two
// playback processes, the channel divider run in the renderer, and how either process ends when the other
// goes. Recorded from the null sink's monitor; levels and sample order are judged, not timings. Test thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "core/base/app_name.h"

#include "tests/playback/player_harness.h"
#include "tests/playback/playback_test_support.h"
#include "tests/playback/test_profiles.h"
#include "tests/playback/wasapi_support.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

constexpr int rate = g_t::test::capture_rate;
constexpr double tone_level = 8192.0;  // test_tone_wav's amplitude
constexpr DWORD end_wait_ms = 20000;

// Commands 0, 28, 7, 9 and 11 for `wav` on `output`, each answered 1 where it answers.
::testing::AssertionResult open_item(player_run_t& run, HWND video, const std::vector<uint8_t>& wav,
                                            const player_audio_output_t& output, const wchar_t* file = L"item.wav") {
  if (!run.set_window(video) || !run.set_ds_filter({})) return ::testing::AssertionFailure() << "pipe";
  if (run.set_audio_output(output) != 1u) return ::testing::AssertionFailure() << "command 7";
  if (run.set_path(10000, run.file(file, wav)) != 1u) return ::testing::AssertionFailure() << "command 9";
  const std::optional<uint32_t> built = run.init_graph(10000);
  if (built != 1u) return ::testing::AssertionFailure() << "command 11 answered " << built.value_or(99);
  return ::testing::AssertionSuccess();
}

// The 10 ms windows of the recording from the tone's first to its last stretch at half its level or more,
// each on (that level) or off (below a tenth of it), folded into runs of at least `min_windows`: the
// sequence of on and off stretches while the item plays.
std::vector<bool> on_off_runs(const g_t::test::stereo_samples_t& s, double level, size_t min_windows) {
  const size_t window = rate / 100;
  const auto span = g_t::test::tone_span(s, 0, 1000.0, rate, level / 2);
  std::vector<bool> runs;
  bool current = false;
  size_t length = 0;
  for (size_t k = span.first; span.found && k + window <= span.end; k += window) {
    const double a = g_t::test::tone_amplitude(s, 0, 1000.0, rate, k, k + window);
    if (a < level / 2 && a > level / 10) continue;  // a window across an edge
    const bool on = a >= level / 2;
    if (on == current) {
      ++length;
    } else {
      current = on;
      length = 1;
    }
    if (length == min_windows && (runs.empty() ? on : runs.back() != on)) runs.push_back(on);
  }
  return runs;
}

TEST(wasapi_player, an_item_plays_seeks_and_ends_through_the_renderer_of_its_video_window) {
  player_run_t run("wa_road");
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(run));
  ASSERT_TRUE(open_item(run, video.handle(), test_tone_wav(2.0), player_audio_output_t(wasapi_sink)));

  // One renderer process, claimed for this video window.
  const HWND renderer = keyed_renderer(run.box.app_name(), video.handle());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer_windows(run.box.app_name()).size(), 1u);
  g_t::handle_t renderer_process(window_process(renderer));
  ASSERT_TRUE(renderer_process);

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  EXPECT_EQ(run.play(), 1u);
  EXPECT_EQ(run.get_audio_dev_type(), 1u);  // shared WASAPI
  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  const g_t::player_graph_filter_t* filter = find_filter(*graph, wasapi_sink);
  ASSERT_NE(filter, nullptr) << filter_list(*graph);
  ASSERT_EQ(filter->inputs.size(), 1u);
  EXPECT_NE(filter->inputs[0].peer, g_t::player_no_peer);

  // The position follows the sound played, and a seek moves it.
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 5; }));
  ASSERT_TRUE(run.set_position(10));
  EXPECT_GE(run.get_position().value_or(0), 10u);
  EXPECT_TRUE(wait_until(end_wait_ms, [&] { return run.get_state() == 0u; }));
  EXPECT_EQ(run.get_position(), run.get_duration());
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, tone_level / 2, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();

  // Command 14 without keep_renderer: the renderer ends itself once its only channel is gone.
  ASSERT_TRUE(run.terminate(0));
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(::WaitForSingleObject(renderer_process.get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(run.error_log(), "");

  const auto span = g_t::test::tone_span(recorded, 0, 1000.0, rate, tone_level / 2);
  ASSERT_TRUE(span.found) << "peak " << g_t::test::peak(recorded, 0);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, span.first, span.end), tone_level,
              tone_level * 0.05);
}

TEST(wasapi_player, a_program_folder_with_a_space_starts_the_renderer_and_not_a_program_named_like_its_start) {
  player_run_t run("wa quoted");
  // Read unquoted, the renderer's path would name this program first: "...\vt_wa.exe" beside the folder.
  const std::wstring folder = run.box.dir().substr(0, run.box.dir().size() - 1);
  const std::wstring decoy = folder.substr(0, folder.rfind(L'\\') + 1) + L"vt_wa.exe";
  ASSERT_TRUE(::CopyFileW((g_t::without_long_prefix(g_t::get_module_dir()) + L"pipe_stranger.exe").c_str(),
                          decoy.c_str(), FALSE));
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(run));
  EXPECT_TRUE(open_item(run, video.handle(), test_tone_wav(1.0), player_audio_output_t(wasapi_sink)));
  g_t::handle_t renderer(window_process(keyed_renderer(run.box.app_name(), video.handle())));
  EXPECT_TRUE(renderer);
  ASSERT_TRUE(run.terminate(0));
  EXPECT_TRUE(run.ended(10000));
  if (renderer) EXPECT_EQ(::WaitForSingleObject(renderer.get(), 10000), WAIT_OBJECT_0);
  ::DeleteFileW(decoy.c_str());
  EXPECT_EQ(run.error_log(), "");
}

TEST(wasapi_player, the_volume_goes_to_the_soft_gain_and_after_command_30_to_the_stream_volume) {
  player_run_t run("wa_volume");
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(run));
  ASSERT_TRUE(open_item(run, video.handle(), test_tone_wav(6.0), player_audio_output_t(wasapi_sink)));
  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  ASSERT_EQ(run.play(), 1u);

  // Each stretch lasts long enough to be heard whole behind the second of sound the renderer holds.
  auto hold = [&] { ::Sleep(700); };
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 3; }));
  hold();
  ASSERT_TRUE(run.set_volume(-10000));  // the soft gain: shared outputs start with soft volume on
  EXPECT_EQ(run.get_volume(), -10000);
  hold();
  ASSERT_TRUE(run.set_volume(0));
  EXPECT_EQ(run.get_volume(), 0);
  hold();
  ASSERT_TRUE(run.send(player_request_t(g_t::player_cmd_set_is_soft_volume_async).u32(0)));
  ASSERT_TRUE(run.set_volume(-10000));  // now the stream volume, read back through the renderer
  EXPECT_EQ(run.get_volume(), -10000);
  hold();
  ASSERT_TRUE(run.set_volume(0));
  EXPECT_EQ(run.get_volume(), 0);
  EXPECT_TRUE(wait_until(end_wait_ms, [&] { return run.get_state() == 0u; }));
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, tone_level / 2, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();
  ASSERT_TRUE(run.terminate(0));
  EXPECT_TRUE(run.ended(10000));

  EXPECT_EQ(on_off_runs(recorded, tone_level, 20), (std::vector<bool>{true, false, true, false, true}));
}

// Interleaved stereo frames [first, first + count) of one 1 kHz tone at tone_level running from frame 0,
// the first `silent` of them zero (as the playback process plays the start of an item).
std::vector<int32_t> tone_part(uint64_t first, uint64_t count, uint64_t silent = 0) {
  std::vector<int32_t> v(count * 2);
  for (uint64_t k = silent; k < count; ++k) {
    const int32_t x = static_cast<int32_t>(std::lround(tone_level * std::sin(2 * pi * 1000.0 * double(first + k) / rate)));
    v[2 * k] = v[2 * k + 1] = x;
  }
  return v;
}

// The tone's phase over frames [from, to) of the left channel, against frame 0 of the recording: the same
// in every window while the tone plays on whole.
double tone_phase(const g_t::test::stereo_samples_t& s, size_t from, size_t to) {
  const double w = 2 * pi * 1000.0 / rate;
  double along_sin = 0, along_cos = 0;
  for (size_t k = from; k < to; ++k) {
    along_sin += s[2 * k] * std::sin(w * double(k));
    along_cos += s[2 * k] * std::cos(w * double(k));
  }
  return std::atan2(along_cos, along_sin);
}

// Where the first run of at least 20 ms of near silence in [from, to) begins (`to` when there is none), and
// how long a run from `at` lasts.
size_t silent_run_length(const g_t::test::stereo_samples_t& s, size_t at) {
  size_t k = at;
  while (2 * k < s.size() && std::abs(s[2 * k]) < 100) ++k;
  return k - at;
}
size_t silent_run(const g_t::test::stereo_samples_t& s, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k)
    if (std::abs(s[2 * k]) < 100 && silent_run_length(s, k) >= size_t(rate / 50)) return k;
  return to;
}

TEST(wasapi_player, the_next_items_player_joins_the_renderer_and_plays_on_without_a_gap) {
  player_run_t first("wa_gapless");
  player_run_t second(first);
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(first));
  ASSERT_TRUE(second.start());

  // One tone split between the items at an odd frame; the first lasts long enough for the second player to
  // start on a loaded machine (about a second) and then be asked its position, which a held player answers
  // only after looking for up to 3 s whether the renderer has run it. The playback process keeps the first
  // 30 ms of each item silent on purpose: that silence must stand in the recording exactly as long as in
  // the second.
  const uint64_t split = rate * 7 + 37, rest = rate, silent = rate * 3 / 100;
  const std::vector<int32_t> part1 = tone_part(0, split), part2 = tone_part(split, rest);
  ASSERT_TRUE(open_item(first, video.handle(), wav_file(rate, 2, 16, part1), player_audio_output_t(wasapi_sink),
                        L"first.wav"));
  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  ASSERT_EQ(first.play(), 1u);
  // As the main program preloads, the next item's player is made once the first plays (the renderer hands
  // over whenever the playing channel runs dry), and joins the same renderer process on the next channel.
  EXPECT_TRUE(wait_until(10000, [&] { return first.get_position().value_or(0) >= 2; }));
  ASSERT_TRUE(open_item(second, video.handle(), wav_file(rate, 2, 16, part2), player_audio_output_t(wasapi_sink),
                        L"second.wav"));
  EXPECT_EQ(renderer_windows(first.box.app_name()).size(), 1u);
  const std::wstring channel_2 = g_t::renderer_pipe_name(first.box.app_name().c_str(), g_t::renderer_pipe_d, 2);
  EXPECT_FALSE(::WaitNamedPipeW(channel_2.c_str(), 1) == FALSE && ::GetLastError() == ERROR_FILE_NOT_FOUND);
  g_t::handle_t renderer_process(window_process(keyed_renderer(first.box.app_name(), video.handle())));
  ASSERT_TRUE(renderer_process);

  // Playing too, the second is held paused once 300 ms of its sound are queued.
  ASSERT_EQ(second.play(), 1u);
  EXPECT_TRUE(wait_until(5000, [&] { return second.get_state() == 1u; })) << "paused by the renderer";
  EXPECT_EQ(second.get_position(), 0u);
  EXPECT_NE(first.get_state(), 0u) << "the first item is still playing";

  // The first drains, the second plays on; the first ends and leaves the renderer to the second.
  EXPECT_TRUE(wait_until(end_wait_ms, [&] { return first.get_state() == 0u; }));
  EXPECT_TRUE(wait_until(5000, [&] { return second.get_state() == 2u; })) << "run at the hand-over";
  ASSERT_TRUE(first.terminate(1));
  DWORD code = 99;
  EXPECT_TRUE(first.ended(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(wait_until(end_wait_ms, [&] { return second.get_state() == 0u; }));
  EXPECT_EQ(::WaitForSingleObject(renderer_process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "renderer kept";
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, tone_level / 2, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();
  ASSERT_TRUE(second.terminate(0));
  EXPECT_TRUE(second.ended(10000));
  EXPECT_EQ(::WaitForSingleObject(renderer_process.get(), 10000), WAIT_OBJECT_0) << "renderer ended";
  EXPECT_EQ(first.error_log(), "");

  // The recording holds both items back to back, at the tone's level, as long as both, with the second's
  // 30 ms of silence between them; across that gap the tone keeps its phase, as it does only when no
  // frame went missing or came twice.
  const auto span = g_t::test::tone_span(recorded, 0, 1000.0, rate, tone_level / 2);
  ASSERT_TRUE(span.found) << "peak " << g_t::test::peak(recorded, 0);
  EXPECT_NEAR(double(span.end - span.first), double(split + rest - silent), rate * 0.03);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, span.first, span.end), tone_level,
              tone_level * 0.05);
  const size_t gap = silent_run(recorded, span.first + rate / 2, span.end);
  ASSERT_LT(gap, span.end) << "no gap between the items";
  // The sink's resampling blurs the gap's edges by a few frames; the phase below judges frame by frame.
  EXPECT_NEAR(double(silent_run_length(recorded, gap)), double(silent), 24.0);
  const double before = tone_phase(recorded, gap - rate / 40, gap - rate / 200);
  const double after = tone_phase(recorded, gap + silent + rate / 200, gap + silent + rate / 40);
  EXPECT_LT(std::fabs(std::remainder(after - before, 2 * pi)), 0.065) << "phase " << before << " then " << after;
}

TEST(wasapi_player, a_channel_divider_profile_runs_in_the_renderer_and_answers_through_it) {
  player_run_t run("wa_dsp");
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(run));
  player_audio_output_t output(L"profile");
  output.kind = player_audio_output_t::ch_div_kind;
  output.params = unity_two_way(16, 1);
  output.params.output = wasapi_sink;
  ASSERT_TRUE(open_item(run, video.handle(), test_tone_wav(4.0), output));
  const std::optional<g_t::player_graph_t> graph = run.get_ds_graph();
  ASSERT_TRUE(graph);
  EXPECT_NE(find_filter(*graph, L"profile"), nullptr) << filter_list(*graph);
  // No divider in this process: the renderer goes under the profile's name, not the device's.
  EXPECT_EQ(find_filter(*graph, wasapi_sink), nullptr) << filter_list(*graph);

  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  ASSERT_EQ(run.play(), 1u);
  EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 10; }));
  // The renderer's levels and info.
  const std::optional<std::array<double, 8>> levels = run.get_ch_div_levels();
  ASSERT_TRUE(levels);
  EXPECT_GT((*levels)[0], 0.0);
  const std::optional<std::wstring> info = run.get_ch_div_info();
  ASSERT_TRUE(info);
  EXPECT_GT(info->size(), 1u);
  // Half the pre-volume in the renderer: half the level, not a quarter (the local filter stays at 1).
  ASSERT_TRUE(run.set_pre_volume(500));
  EXPECT_EQ(run.get_pre_volume(), 500);
  EXPECT_TRUE(wait_until(end_wait_ms, [&] { return run.get_state() == 0u; }));
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000.0, tone_level / 4, 5000));
  const g_t::test::stereo_samples_t recorded = capture.stop();
  ASSERT_TRUE(run.terminate(0));
  EXPECT_TRUE(run.ended(10000));
  EXPECT_EQ(run.error_log(), "");

  const auto any = g_t::test::tone_span(recorded, 0, 1000.0, rate, tone_level / 4);
  ASSERT_TRUE(any.found);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, any.first, any.first + rate / 2),
              tone_level, tone_level * 0.1);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(recorded, 0, 1000.0, rate, any.end - rate / 2, any.end),
              tone_level / 2, tone_level / 2 * 0.1);
}

TEST(wasapi_player, a_killed_renderer_ends_the_player_and_a_killed_last_player_ends_the_renderer) {
  for (bool kill_renderer : {true, false}) {
    SCOPED_TRACE(kill_renderer ? "renderer killed" : "player killed");
    player_run_t run("wa_kill");
    video_window_t video;
    ASSERT_TRUE(start_with_renderer(run));
    ASSERT_TRUE(open_item(run, video.handle(), test_tone_wav(10.0), player_audio_output_t(wasapi_sink)));
    g_t::handle_t renderer(window_process(keyed_renderer(run.box.app_name(), video.handle())));
    ASSERT_TRUE(renderer);
    ASSERT_EQ(run.play(), 1u);
    EXPECT_TRUE(wait_until(10000, [&] { return run.get_position().value_or(0) >= 2; }));
    if (kill_renderer) {
      ASSERT_TRUE(::TerminateProcess(renderer.get(), 7));
      DWORD code = 99;
      // Well within the shutdown's kill timer: the broken pipe ends the player itself.
      EXPECT_TRUE(run.ended(3000, &code));
      EXPECT_EQ(code, 0u);
    } else {
      g_t::handle_t player(::OpenProcess(PROCESS_TERMINATE, FALSE, run.process_id()));
      ASSERT_TRUE(::TerminateProcess(player.get(), 7));
      EXPECT_EQ(::WaitForSingleObject(renderer.get(), 10000), WAIT_OBJECT_0);
    }
    EXPECT_EQ(run.error_log(), "");
  }
}

TEST(wasapi_player, an_endpoint_name_that_matches_none_opens_endpoint_0_without_a_crash) {
  player_run_t run("wa_noname");
  video_window_t video;
  ASSERT_TRUE(start_with_renderer(run));
  ASSERT_TRUE(run.set_window(video.handle()));
  ASSERT_TRUE(run.set_ds_filter({}));
  ASSERT_EQ(run.set_audio_output(player_audio_output_t(L"Wasapi: no such endpoint")), 1u);
  ASSERT_EQ(run.set_path(10000, run.file(L"item.wav", test_tone_wav(1.0))), 1u);
  // Endpoint 0 of this machine is a capture endpoint, which the renderer process cannot play into: what it
  // does then is its own matter. The playback process answers and ends in order.
  const std::optional<uint32_t> built = run.init_graph(10000);
  if (built == 1u) {
    EXPECT_EQ(run.play(), 1u);
    ASSERT_TRUE(run.terminate(0));
  }
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.error_log().find("wasapi_audio_renderer_t"), std::string::npos) << run.error_log();
}

// A renderer window of the tests' own, already claimed for a video window, with its mutex: it hands out
// channel 1 and, when told to connect (and `let_in`), has a stranger program open the channel's d pipe
// first. A thread of its own serves the window.
class stranger_renderer_t {
 public:
  stranger_renderer_t(const std::wstring& app_name, HWND video, bool let_in = true)
      : app_name_(app_name), key_(g_t::renderer_key(video)), let_in_(let_in) {
    mutex_.reset(::CreateMutexW(nullptr, FALSE, g_t::renderer_mutex_name(app_name.c_str(), key_).c_str()));
    held_.reset(::CreateEventW(nullptr, TRUE, FALSE, event_name().c_str()));
    thread_ = std::thread([this] { serve(); });
    g_t::test::wait_until(5000, [&] { return ready_.load(); });
  }
  ~stranger_renderer_t() {
    if (window_) ::PostMessageW(window_, WM_CLOSE, 0, 0);
    thread_.join();
    if (stranger_) ::WaitForSingleObject(stranger_.get(), 10000);
  }
  bool stranger_held_the_pipe() const { return ::WaitForSingleObject(held_.get(), 0) == WAIT_OBJECT_0; }
  int connects() const { return connects_; }
  // The stranger's end: it leaves once the player has closed the pipe.
  bool stranger_ended(DWORD ms) const { return stranger_ && ::WaitForSingleObject(stranger_.get(), ms) == WAIT_OBJECT_0; }

 private:
  std::wstring event_name() const { return app_name_ + L"_stranger_holds"; }

  void serve() {
    const std::wstring cls = g_t::renderer_class_name(app_name_.c_str());
    WNDCLASSW wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = cls.c_str();
    ::RegisterClassW(&wc);
    window_ = ::CreateWindowExW(0, cls.c_str(), g_t::renderer_keyed_title(app_name_.c_str(), key_).c_str(),
                                WS_OVERLAPPEDWINDOW, 0, 0, 16, 16, nullptr, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ready_ = true;
    MSG msg;
    while (window_ && ::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    ::UnregisterClassW(cls.c_str(), wc.hInstance);
  }

  static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<stranger_renderer_t*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    switch (msg) {
      case g_t::renderer_msg_open:
        return 1;
      case g_t::renderer_msg_connect:
        if (!self) return 0;
        ++self->connects_;
        if (self->let_in_) self->let_the_stranger_in(static_cast<int32_t>(wp));
        return 1;  // as a renderer that opened the pipes would answer
      case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
      default:
        return ::DefWindowProcW(w, msg, wp, lp);
    }
  }

  void let_the_stranger_in(int32_t id) {
    const std::wstring exe = g_t::get_module_dir() + L"pipe_stranger.exe";
    std::wstring cmd = L"\"" + exe + L"\" \"" + g_t::renderer_pipe_name(app_name_.c_str(), g_t::renderer_pipe_d, id) +
                       L"\" \"" + event_name() + L"\"";
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
    ::CloseHandle(pi.hThread);
    stranger_.reset(pi.hProcess);
    ::WaitForSingleObject(held_.get(), 10000);
  }

  std::wstring app_name_;
  uint32_t key_;
  bool let_in_;
  std::atomic<int> connects_{0};
  g_t::handle_t mutex_, held_, stranger_;
  HWND window_ = nullptr;
  std::atomic<bool> ready_{false};
  std::thread thread_;
};

TEST(wasapi_player, a_pipe_opened_first_by_another_program_fails_the_connection) {
  player_run_t run("wa_stranger");
  video_window_t video;
  ASSERT_TRUE(run.start());
  stranger_renderer_t renderer(run.box.app_name(), video.handle());
  ASSERT_TRUE(run.set_window(video.handle()));
  ASSERT_TRUE(run.set_ds_filter({}));
  ASSERT_EQ(run.set_audio_output(player_audio_output_t(wasapi_sink)), 1u);
  ASSERT_EQ(run.set_path(10000, run.file(L"item.wav", test_tone_wav(1.0))), 1u);
  // The renderer found is this test's window; the d pipe's client is another program: no renderer, so
  // the graph is refused and the player ends in order.
  EXPECT_EQ(run.init_graph(10000), 0u);
  EXPECT_TRUE(renderer.stranger_held_the_pipe());
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(renderer.stranger_ended(10000));
  EXPECT_EQ(run.error_log(), "");
}

TEST(wasapi_player, a_channel_pipe_name_another_program_made_first_fails_the_connection_without_a_record) {
  player_run_t run("wa_taken");
  video_window_t video;
  ASSERT_TRUE(run.start());
  stranger_renderer_t renderer(run.box.app_name(), video.handle(), false);
  // This test is the other program: it holds the name of channel 1's d pipe.
  g_t::file_handle_t taken(::CreateNamedPipeW(
      g_t::renderer_pipe_name(run.box.app_name().c_str(), g_t::renderer_pipe_d, 1).c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_TYPE_BYTE, 255, 4096, 4096, 1000, nullptr));
  ASSERT_TRUE(taken);
  ASSERT_TRUE(run.set_window(video.handle()));
  ASSERT_TRUE(run.set_ds_filter({}));
  ASSERT_EQ(run.set_audio_output(player_audio_output_t(wasapi_sink)), 1u);
  ASSERT_EQ(run.set_path(10000, run.file(L"item.wav", test_tone_wav(1.0))), 1u);
  EXPECT_EQ(run.init_graph(10000), 0u);
  EXPECT_EQ(renderer.connects(), 0) << "the renderer was asked to open pipes the player does not serve";
  DWORD code = 99;
  EXPECT_TRUE(run.ended(10000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(run.error_log(), "");
}

}  // namespace
