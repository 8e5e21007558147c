// The sound checks that the playback tests judge recordings with, on made-up recordings whose faults are
// known: a tone's span and level, and the phase step that a lost or repeated stretch leaves; test thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/support/sound_analysis.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Half a second of silence, `seconds` of a 1 kHz tone at 8000 in both channels, half a second of silence.
// From frame `cut` on, `shift` frames of the tone are skipped (positive) or repeated (negative).
g_t::test::stereo_samples_t recording(double seconds, size_t cut = 0, long shift = 0) {
  const size_t lead = 24000, tone = size_t(seconds * 48000);
  g_t::test::stereo_samples_t s(2 * (lead + tone + 24000), 0);
  for (size_t k = 0; k < tone; ++k) {
    const long t = long(k) + (cut && k >= cut ? shift : 0);
    const int16_t x = int16_t(std::lround(8000 * std::sin(2 * pi * 1000.0 * t / 48000)));
    s[2 * (lead + k)] = s[2 * (lead + k) + 1] = x;
  }
  return s;
}

TEST(sound_check, finds_the_tone_its_level_and_the_phase_steps_of_lost_or_repeated_sound) {
  struct row_t {
    const char* what;
    g_t::test::stereo_samples_t s;
    bool continuous;
    size_t at;  // the recording's frame where sound was lost or repeated
  } rows[] = {
      {"a tone that plays on", recording(1.0), true, 0},
      {"5 ms lost", recording(1.0, 24000 + 113, 240 + 7), false, 48113},
      {"3 ms played twice", recording(1.0, 24000 + 211, -(144 + 5)), false, 48211},
  };
  for (const row_t& r : rows) {
    const auto span = g_t::test::tone_span(r.s, 0, 1000.0, 48000, 4000.0);
    ASSERT_TRUE(span.found) << r.what;
    EXPECT_EQ(span.first, 24000u) << r.what;
    EXPECT_EQ(span.end, 72000u) << r.what;
    EXPECT_NEAR(g_t::test::median_tone_amplitude(r.s, 1, 1000.0, 48000, span.first, span.end), 8000.0, 10.0) << r.what;
    EXPECT_EQ(g_t::test::peak(r.s, 0), 8000) << r.what;
    const double step = g_t::test::max_phase_step(r.s, 0, 1000.0, 48000, span.first, span.end);
    const std::vector<size_t> jumps = g_t::test::phase_jumps(r.s, 0, 1000.0, 48000, span.first, span.end);
    if (r.continuous) {
      EXPECT_LT(step, 0.01) << r.what;
      EXPECT_TRUE(jumps.empty()) << r.what;
    } else {
      EXPECT_GT(step, 0.5) << r.what;
      ASSERT_FALSE(jumps.empty()) << r.what;
      EXPECT_LE(jumps.size(), 3u) << r.what;
      for (size_t j : jumps) EXPECT_TRUE(j <= r.at && r.at < j + 3 * 480) << r.what << ": a jump at " << j;
    }
  }
  EXPECT_FALSE(g_t::test::tone_span(g_t::test::stereo_samples_t(96000, 0), 0, 1000.0, 48000, 100.0).found);
}

// 0.3 s of tone, 0.7 s of silence (a pause), 0.3 s of tone.
g_t::test::stereo_samples_t paused_recording() {
  g_t::test::stereo_samples_t s = recording(1.3);
  std::fill(s.begin() + 2 * (24000 + 14400), s.begin() + 2 * (24000 + 48000), int16_t(0));
  return s;
}

TEST(sound_check, silence_inside_a_stretch_counts_toward_its_level_only_without_a_floor) {
  const g_t::test::stereo_samples_t s = paused_recording();
  const auto span = g_t::test::tone_span(s, 0, 1000.0, 48000, 4000.0);
  ASSERT_EQ(span.end - span.first, 62400u);
  EXPECT_LT(g_t::test::median_tone_amplitude(s, 0, 1000.0, 48000, span.first, span.end), 100.0);
  EXPECT_NEAR(g_t::test::median_tone_amplitude(s, 0, 1000.0, 48000, span.first, span.end, 2000.0), 8000.0, 10.0);
}

}  // namespace

TEST(sound_check, the_time_sound_plays_leaves_out_silence_put_into_it) {
  // A second of tone with 25 ms of silence put in at a frame inside a window, as a starved sound server plays it.
  g_t::test::stereo_samples_t held = recording(1.0);
  held.insert(held.begin() + 2 * (24000 + 30011), 2 * 1207, int16_t(0));
  struct row_t {
    const char* what;
    g_t::test::stereo_samples_t s;
    double seconds;
  } rows[] = {
      {"a tone that plays on", recording(1.0), 1.0},
      {"25 ms of silence put in", held, 1.0},
      {"a pause of 0.7 s", paused_recording(), 0.6},
      {"half a second", recording(0.5), 0.5},
  };
  for (const row_t& r : rows)
    EXPECT_NEAR(g_t::test::sound_seconds(r.s, 0, 48000, 0, r.s.size() / 2, 8000.0), r.seconds, 0.001) << r.what;
}
