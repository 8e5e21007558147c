// The sound checks that the playback tests judge recordings with, on made-up recordings whose faults are
// known: a tone's span and level, and the phase step that a lost or repeated stretch leaves; test thread.
#include <gtest/gtest.h>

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
  } rows[] = {
      {"a tone that plays on", recording(1.0), true},
      {"5 ms lost", recording(1.0, 24000 + 113, 240 + 7), false},
      {"3 ms played twice", recording(1.0, 24000 + 211, -(144 + 5)), false},
  };
  for (const row_t& r : rows) {
    const auto span = g_t::test::tone_span(r.s, 0, 1000.0, 48000, 4000.0);
    ASSERT_TRUE(span.found) << r.what;
    EXPECT_EQ(span.first, 24000u) << r.what;
    EXPECT_EQ(span.end, 72000u) << r.what;
    EXPECT_NEAR(g_t::test::median_tone_amplitude(r.s, 1, 1000.0, 48000, span.first, span.end), 8000.0, 10.0) << r.what;
    EXPECT_EQ(g_t::test::peak(r.s, 0), 8000) << r.what;
    const double step = g_t::test::max_phase_step(r.s, 0, 1000.0, 48000, span.first, span.end);
    if (r.continuous) {
      EXPECT_LT(step, 0.01) << r.what;
    } else {
      EXPECT_GT(step, 0.5) << r.what;
    }
  }
  EXPECT_FALSE(g_t::test::tone_span(g_t::test::stereo_samples_t(96000, 0), 0, 1000.0, 48000, 100.0).found);
}

}  // namespace
