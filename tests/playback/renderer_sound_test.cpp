// The real renderer process playing into the session's default null sink, recorded from its monitor: a
// sine pushed as packets, a sine handed over between two players without a gap, and the soft gain in
// shared mode with and without the channel divider. Levels and sample order are judged, not timings.
// Test thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/playback/playback_test_support.h"
#include "tests/playback/renderer_harness.h"
#include "tests/playback/test_profiles.h"
#include "tests/support/process.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/sound_capture.h"

namespace {

using namespace playback_test;
using g_t::test::wait_until;

constexpr uint32_t rate = 48000;
// 10.5 ms: ten and a half periods of the 1 kHz tone, so that a packet lost or played twice leaves a phase jump.
constexpr uint32_t packet_frames = 504;
constexpr double amplitude = 0.25;
constexpr double level = amplitude * 32767;
constexpr DWORD tone_wait_ms = 20000;
// Each test starts recording once the renderer's stream runs: a recording of the idle sink's monitor would
// switch the sink to the recording's rate, and the renderer, and the tests after these, would find it there.
// Streams start 2 s after the device clock: the renderer waits for its player's clock until 125 ms before
// the first packet, so a loaded machine that takes long to push the packets does not make them late.
constexpr int64_t in_time = 20000000;

int stereo_sink() { return g_t::endpoint_index(L"velkin_stereo"); }

// Pushes stream frames [first, end) of the tone as 10 ms packets whose stream times start at `time_base`
// frames; `before_each` runs ahead of every packet with the packet's stop time.
template <class F>
void push_tone(renderer_link_t& link, double frequency, uint64_t first, uint64_t end, uint64_t time_base, F before_each) {
  for (uint64_t k = first; k < end;) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(packet_frames - (k - time_base) % packet_frames, end - k));
    const int64_t stop = frame_time(k + n - time_base, rate);
    before_each(stop);
    ASSERT_EQ(link.push(sine16(rate, frequency, amplitude, k, n), frame_time(k - time_base, rate), stop), 1u);
    k += n;
  }
}
void push_tone(renderer_link_t& link, double frequency, uint64_t first, uint64_t end) {
  push_tone(link, frequency, first, end, first, [](int64_t) {});
}

// The recorded tone: at its level, every pushed frame played once and in order. A loaded machine cuts holes of
// silence into what the sink plays (the tone goes on after each, later, with its phase moved; up to four in 2 s
// with every processor busy): they may add up to 150 ms at four places at most, and `seam` (frames of the tone)
// plays without one. A renderer that loses or repeats frames changes how long the tone sounds, or moves its
// phase at its packets or at the seam.
void expect_one_continuous_tone(const g_t::test::stereo_samples_t& s, double frequency, double seconds,
                                size_t seam = 0) {
  constexpr size_t window = rate / 100, most_holes = 4;
  for (int channel = 0; channel < 2; ++channel) {
    SCOPED_TRACE(testing::Message() << "channel " << channel);
    const auto span = g_t::test::tone_span(s, channel, frequency, rate, level / 2);
    ASSERT_TRUE(span.found) << "peak " << g_t::test::peak(s, channel);
    const double steady =
        g_t::test::median_tone_amplitude(s, channel, frequency, rate, span.first, span.end, level / 2);
    EXPECT_NEAR(steady, level, level * 0.05);
    const size_t before = span.first >= window ? span.first - window : 0;
    EXPECT_NEAR(g_t::test::sound_seconds(s, channel, rate, before, span.end + window, steady), seconds, 0.03);
    EXPECT_LE(double(span.end - span.first) / rate, seconds + 0.15) << "the holes in it";
    // Jumps in a row, or with only silence between them (where the phase is not found), are one place.
    auto silent = [&](size_t from, size_t to) {
      for (size_t k = from; k + window <= to; k += window)
        if (g_t::test::tone_amplitude(s, channel, frequency, rate, k, k + window) >= level / 2) return false;
      return true;
    };
    const std::vector<size_t> jumps = g_t::test::phase_jumps(s, channel, frequency, rate, span.first, span.end);
    std::vector<double> places;
    for (size_t i = 0; i < jumps.size(); ++i)
      if (i == 0 || !(jumps[i] == jumps[i - 1] + window || silent(jumps[i - 1] + window, jumps[i])))
        places.push_back(double(jumps[i] - span.first) / rate);
    EXPECT_LE(places.size(), most_holes) << "places where sound was lost, repeated or held up, the first at "
                                         << places.front() << " s, the last at " << places.back() << " s";
    if (seam) {
      // Where the seam's frame sounded: holes before it moved it on.
      size_t at = span.first;
      for (double sounded = 0; at < span.end && sounded < seam; at += window)
        sounded += g_t::test::sound_seconds(s, channel, rate, at, at + window, steady) * rate;
      EXPECT_TRUE(g_t::test::phase_jumps(s, channel, frequency, rate, at - rate / 20, at + rate / 20).empty())
          << "at the seam";
    }
  }
}

TEST(renderer_sound, a_sine_pushed_as_packets_plays_whole_on_the_sink) {
  com_scope_t com;
  // The sound server's endpoint refuses exclusive mode: a renderer asked for it falls back to shared mode
  // in the device format behind a converter, and plays the same.
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "opened for shared mode" : "opened for exclusive mode");
    renderer_process_t p("rsine");
    ASSERT_TRUE(p.start());
    renderer_link_t link(p.app_name(), p.window());
    ASSERT_TRUE(link.open(stereo_sink(), shared));
    ASSERT_EQ(link.set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
    g_t::test::sound_capture_t capture;
    ASSERT_TRUE(capture.start());
    EXPECT_EQ(link.ask_u32(g_t::renderer_cmd_is_shared), 1u);
    EXPECT_EQ(link.ask_u32(g_t::renderer_cmd_is_shared_volume), shared ? 1u : 0u);
    link.start_time = *link.device_time() + in_time;
    push_tone(link, 1000, 0, 2 * rate);
    EXPECT_TRUE(capture.wait_for_tone_to_end(1000, level / 2, tone_wait_ms, 2.0));
    const auto recorded = capture.stop();
    expect_one_continuous_tone(recorded, 1000, 2.0);
    EXPECT_EQ(p.error_log(), "");
  }
}

TEST(renderer_sound, a_sine_split_between_two_players_plays_as_one) {
  com_scope_t com;
  renderer_process_t p("rhandover");
  ASSERT_TRUE(p.start());
  const g_t::wave_format_t pcm16 = pcm_format(2, rate, 16);
  renderer_link_t first(p.app_name(), p.window()), second(p.app_name(), p.window());
  ASSERT_TRUE(first.open(stereo_sink(), true));
  ASSERT_EQ(first.set_format(g_t::as_format(pcm16)), 1u);
  g_t::test::sound_capture_t capture;
  ASSERT_TRUE(capture.start());
  // The first player's part ends at an odd frame; the second's stream times start at 0 there, and its start
  // time is where the first's part ends, so that its sound is due right after. The second player joins
  // once the first has queued its part, as a preloaded item joins a playing one.
  const uint64_t split = rate * 6 / 5 + 37, end = rate * 12 / 5;
  first.start_time = *first.device_time() + in_time;
  second.start_time = first.start_time + frame_time(split, rate);
  push_tone(first, 1000, 0, split);
  ASSERT_TRUE(first.send(player_request_t(g_t::renderer_cmd_end_of_stream)));  // the first item's end
  ASSERT_TRUE(second.open(stereo_sink(), true));
  ASSERT_EQ(second.set_format(g_t::as_format(pcm16)), 1u);
  push_tone(second, 1000, split, end, split, [&](int64_t stop) {
    // Paused once its packets reach 300 ms of stream time, not before.
    if (stop <= 3000000) {
      EXPECT_EQ(second.pauses.load(), 0) << stop;
    }
  });
  EXPECT_TRUE(wait_until(10000, [&] { return second.pauses.load() == 1; }));
  EXPECT_TRUE(capture.wait_for_tone_to_end(1000, level / 2, tone_wait_ms, double(end) / rate));
  const auto recorded = capture.stop();
  EXPECT_EQ(second.runs_on_u_gt.load(), 1);  // told to run when the first ended and drained
  EXPECT_EQ(first.pauses.load(), 0);
  expect_one_continuous_tone(recorded, 1000, double(end) / rate, split);
}

TEST(renderer_sound, a_soft_gain_of_one_half_halves_the_level_in_shared_mode) {
  com_scope_t com;
  for (bool divider : {false, true}) {
    SCOPED_TRACE(divider ? "through the channel divider" : "without a divider");
    renderer_process_t p("rsoft");
    ASSERT_TRUE(p.start());
    renderer_link_t link(p.app_name(), p.window());
    ASSERT_TRUE(link.open(stereo_sink(), true));
    if (divider) {
      player_audio_output_t output(L"profile");
      output.kind = player_audio_output_t::ch_div_kind;
      output.params = unity_two_way(16, 1);
      ASSERT_EQ(link.set_audio_output(g_t::renderer_cmd_set_audio_output, output), 1u);
    }
    ASSERT_EQ(link.set_format(g_t::as_format(pcm_format(2, rate, 16))), 1u);
    g_t::test::sound_capture_t capture;
    ASSERT_TRUE(capture.start());
    // One tone at full soft gain, then another at one half, each played out before the next starts.
    const double tones[2] = {1000, 1500}, gains[2] = {1.0, 0.5};
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(link.set_f64(g_t::renderer_cmd_set_soft_gain, gains[i]), 1u);
      ASSERT_EQ(link.start_run(*link.device_time() + in_time), 1u);
      push_tone(link, tones[i], 0, rate);
      EXPECT_TRUE(capture.wait_for_tone_to_end(tones[i], level * gains[i] / 2, tone_wait_ms, 1.0));
    }
    const auto recorded = capture.stop();
    double levels[2];
    for (int i = 0; i < 2; ++i) {
      const auto span = g_t::test::tone_span(recorded, 0, tones[i], rate, level * gains[i] / 2);
      ASSERT_TRUE(span.found) << tones[i];
      levels[i] = g_t::test::median_tone_amplitude(recorded, 0, tones[i], rate, span.first, span.end);
    }
    EXPECT_NEAR(levels[0], level, level * 0.05);
    EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.02);
  }
}

}  // namespace
