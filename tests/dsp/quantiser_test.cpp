// Output quantisation: full-scale examples, clip gain and the error feedback's bound; test thread.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "dsp/object/quantiser.h"

namespace {

using g_t::quantise_sample;

// Checks how scaled samples are rounded to integers while a clip gain and a rounding error carry
// over from one call to the next through reference arguments. The one-sample form is pinned first
// with fixed values, long noise and a clamp, and then serves as the reference for the two-lane
// form. Because both values persist between calls, the order of samples matters, and each scenario
// sets up its own starting state.
TEST(dsp_quantiser, full_scale_examples_round_and_clip_as_specified) {
  struct case_t {
    double x;
    int32_t scale, want;
    double gain_after;
  } cases[] = {
      {0.9999999999987552, 32767, 32767, 1.0},
      {0.9999999999987552, 8388607, 8388607, 1.0},
      {0.9999999999987552, 2147483647, 2147483647, 1.0},
      {-1.0000000004644165, 32767, -32767, 0.9999999995355835},
      {-1.0000000004644165, 2147483647, -2147483647, 0.9999999995355835},
      {2.0, 8388607, 8388607, 0.5},
      {0.5 / 32767, 32767, 0, 1.0},  // a tie rounds to even
      {1.5 / 32767, 32767, 2, 1.0},
  };
  for (const auto& c : cases) {
    // Fresh state per case, so the gain lowered by one clipping example cannot scale the next.
    double gain = 1.0, error = 0.0;
    EXPECT_EQ(quantise_sample(c.x, c.scale, gain, error), c.want) << c.x << " at " << c.scale;
    EXPECT_EQ(gain, c.gain_after) << c.x;
  }
  double gain = 1.0, error = 0.0;
  quantise_sample(2.0, 32767, gain, error);
  // The 2.0 before it left the gain at 0.5, so this is 16383.5, a tie that goes to the even 16384.
  EXPECT_EQ(quantise_sample(1.0, 32767, gain, error), 16384);  // every later sample halved
  EXPECT_EQ(gain, 0.5);
}

TEST(dsp_quantiser, the_carried_error_stays_within_half_a_step_over_a_million_noise_samples) {
  for (int32_t scale : {32767, 8388607}) {
    double gain = 1.0, error = 0.0, worst = 0.0;
    double sum_in = 0, sum_out = 0;
    uint32_t s = 99;
    for (int i = 0; i < 1'000'000; ++i) {
      s = s * 1664525u + 1013904223u;
      // Noise with a strong Nyquist component: alternating signs.
      const double x = (i & 1 ? -0.7 : 0.7) + (static_cast<int32_t>(s) / 2147483648.0) * 0.29;
      const int32_t q = quantise_sample(x, scale, gain, error);
      worst = std::max(worst, std::fabs(error));
      // Each output is input plus old error minus new error, so the sums differ only by the last
      // error. This holds because the peak, 0.99, never reaches the clamp, which would discard
      // error.
      sum_in += x * scale;
      sum_out += q;
    }
    EXPECT_LE(worst, 0.5) << scale;
    // Error feedback keeps the running sum of the output within half a step of the input's.
    EXPECT_LE(std::fabs(sum_in - sum_out), 0.501) << scale;
  }
}

TEST(dsp_quantiser, a_clamped_sample_restarts_the_carried_error) {
  double gain = 1.0, error = 0.4;
  // 32767 + 0.4 exceeds full scale before rounding, so it counts as clamped; plain rounding would
  // give the same output but carry 0.4 on.
  EXPECT_EQ(quantise_sample(1.0, 32767, gain, error), 32767);
  EXPECT_EQ(error, 0.0);
  error = 0.3;
  quantise_sample(0.25 / 32767, 32767, gain, error);
  // 0.25 + 0.3 = 0.55 rounds to 1, leaving -0.45.
  EXPECT_DOUBLE_EQ(error, 0.55 - 1.0);
}

// The two-lane form the output pairs use must give, lane by lane, what the one-sample form gives.
TEST(dsp_quantiser, both_channels_of_a_pair_at_once_quantise_like_one_sample_at_a_time) {
  // At scale 32767 and gain 1, the left tie rounds to 0 and carries 0.5, which pushes the
  // following 1.0 over full scale.
  const double tie = 0.5 / 32767, nan = std::nan("");
  // Left, right: noise, ties, a clamp by the carried error at full scale, full scale from below, NaN.
  std::vector<std::pair<double, double>> frames = {
      {tie, 1.5 / 32767}, {1.0, -1.0}, {-0.9999999, 0.9999999}, {nan, 0.25}, {0.0, -0.0}, {tie, -tie}};
  uint32_t s = 3;
  for (int i = 0; i < 20000; ++i) {
    s = s * 1664525u + 1013904223u;
    const double l = static_cast<int32_t>(s) / 2147483648.0;
    s = s * 1664525u + 1013904223u;
    frames.push_back({l, static_cast<int32_t>(s) / 2147483648.0});
  }
  for (int32_t scale : {32767, 8388607, 2147483647}) {
    for (double gain : {1.0, 0.7}) {
      double error_l = 0.0, error_r = 0.3;
      // _mm_set_pd takes the high lane first: right is high, left is low. The unequal starting
      // errors would expose swapped lanes.
      __m128d error = _mm_set_pd(error_r, error_l);
      for (const auto& [l, r] : frames) {
        double g = gain;
        const int32_t want_l = quantise_sample(l, scale, g, error_l);
        const int32_t want_r = quantise_sample(r, scale, g, error_r);
        // The pair form is only expected to accept frames that leave the gain alone.
        ASSERT_EQ(g, gain);
        __m128i got;
        ASSERT_TRUE(g_t::quantise_pair(_mm_set_pd(r, l), gain, scale, error, got));
        ASSERT_EQ(_mm_cvtsi128_si32(got), want_l) << l << " at " << scale;
        ASSERT_EQ(_mm_cvtsi128_si32(_mm_shuffle_epi32(got, 1)), want_r) << r << " at " << scale;
        double e[2];
        _mm_storeu_pd(e, error);
        // Comparing bytes also tells 0.0 from -0.0; NaNs may differ in their bits, so two NaNs
        // count as equal.
        ASSERT_TRUE(std::memcmp(&e[0], &error_l, 8) == 0 || (std::isnan(e[0]) && std::isnan(error_l))) << l;
        ASSERT_TRUE(std::memcmp(&e[1], &error_r, 8) == 0) << r;
        // A NaN error would spread to every later left sample, so both forms restart that lane
        // from zero.
        if (std::isnan(e[0])) error_l = 0.0, error = _mm_set_pd(error_r, 0.0);
      }
    }
  }
}

// One lane over full scale is enough to refuse the pair. Error and output must stay untouched, so
// the one-sample form can redo the frame from the same state.
TEST(dsp_quantiser, a_pair_that_would_lower_the_clip_gain_is_left_to_the_one_sample_form) {
  for (double right : {1.0000001, -1.5}) {
    const __m128d error_before = _mm_set_pd(0.25, -0.25);
    __m128d error = error_before;
    __m128i out = _mm_set1_epi32(7);
    EXPECT_FALSE(g_t::quantise_pair(_mm_set_pd(right, 0.5), 1.0, 32767, error, out)) << right;
    EXPECT_EQ(_mm_movemask_pd(_mm_cmpeq_pd(error, error_before)), 3);
    EXPECT_EQ(_mm_cvtsi128_si32(out), 7);
  }
}

// A supported width gives 2^(bits-1) - 1; zero marks the rest.
TEST(dsp_quantiser, widths_other_than_16_24_and_32_have_no_scale) {
  EXPECT_EQ(g_t::quantiser_scale(16), 32767);
  EXPECT_EQ(g_t::quantiser_scale(24), 8388607);
  EXPECT_EQ(g_t::quantiser_scale(32), 2147483647);
  EXPECT_EQ(g_t::quantiser_scale(8), 0);
  EXPECT_EQ(g_t::quantiser_scale(20), 0);
}

}  // namespace
