// The audio engine's per-sample steps bit for bit, and the output volume's conversion between scalars and
// hundredths of a decibel.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ch_div/engine/output_volume.h"
#include "ch_div/engine/sample_steps.h"
#include "dsp/iir/float80.h"

namespace {

using g_t::rounding_t;
using g_t::sample_layout_t;

// The fields are container bits, then valid bits. Only s24_in_32 has them differ, so it is the
// layout that shows whether a step keeps the spare low byte clear.
constexpr sample_layout_t s16{16, 16}, s24{24, 24}, s24_in_32{32, 24}, s32{32, 32};

// Values are given in the container's own units with the valid bits left-aligned, so for s24_in_32
// one step of the sample is 0x100, not 1.
std::vector<uint8_t> bytes_of(std::initializer_list<int32_t> samples, sample_layout_t l) {
  std::vector<uint8_t> out(samples.size() * l.container_bits / 8);
  size_t i = 0;
  for (int32_t s : samples) g_t::store_sample(out.data() + i++ * l.container_bits / 8, s, l);
  return out;
}
// The inverse of bytes_of. The byte count must be a whole number of containers, because the loop
// tests only where each sample starts.
std::vector<int32_t> samples_of(const std::vector<uint8_t>& bytes, sample_layout_t l) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < bytes.size(); i += l.container_bits / 8) out.push_back(g_t::load_sample(bytes.data() + i, l));
  return out;
}
// Joins the bytes with the lowest first and does not extend the sign, so expectations for 16 and
// 24 bits are plain bit patterns. Callers that want a signed 16-bit value cast the result. At most
// 4 bytes fit.
uint32_t word_at(const uint8_t* p, uint32_t bytes) {
  uint32_t u = 0;
  for (uint32_t b = 0; b < bytes; ++b) u |= uint32_t(p[b]) << (8 * b);
  return u;
}

// Many expectations below compare long double and double results with ==, so the floating point
// environment is set before each test.
struct engine_steps : ::testing::Test {
  void SetUp() override { g_t::set_x87_environment(); }
};

TEST_F(engine_steps, a_pre_volume_that_would_clip_is_lowered_for_good_and_the_sample_lands_on_full_scale) {
  std::atomic<double> pre_volume{2.0};
  long double error = 0;
  uint8_t out[2] = {};
  // What the output thread does per sample of a direct output.
  auto step = [&](long double x) {
    // The value read here is passed on to lower_pre_volume, which needs it to tell whether another
    // thread has written since.
    const double seen = pre_volume.load();
    const double g = g_t::clip_guard_gain(x, seen);
    if (g != seen) g_t::lower_pre_volume(pre_volume, seen, g);
    g_t::quantise(rounding_t::nearest_even, out, x * static_cast<long double>(g * 1.0), 16, error, 16);
    return static_cast<int16_t>(word_at(out, 2));
  };
  // 0.8 x 2.0 = 1.6 would clip, so the gain becomes 1 / 0.8 = 1.25 and the sample lands on 0.8 x
  // 1.25 = 1.0, stored as 32767.
  EXPECT_EQ(step(0.8L), 32767);
  EXPECT_EQ(pre_volume.load(), 1.25);
  // A later sample keeps the lowered boost: 0.4 x 1.25 = 0.5 of full scale.
  EXPECT_EQ(step(0.4L), 16384);
  EXPECT_EQ(pre_volume.load(), 1.25);
  // The boost never goes below 1.0: a sample beyond full scale is left to the quantiser's clamp.
  pre_volume = 1.0;
  EXPECT_EQ(g_t::clip_guard_gain(1.3L, 1.0), 1.0);
  EXPECT_EQ(g_t::clip_guard_gain(-1.3L, 1.0), 1.0);
  // The guard goes by magnitude: -0.8 gives the same 1.25 as 0.8 does.
  EXPECT_EQ(g_t::clip_guard_gain(-0.8L, 2.0), 1.25);
}

// The lowered value was worked out from `seen`, so it may be stored only while the setting still
// equals `seen`. In the second row 3.0 has replaced 2.0, and writing 1.25 would lose the user's
// change.
TEST_F(engine_steps, the_output_thread_lowering_pre_volume_keeps_a_value_the_ui_thread_set_meanwhile) {
  struct case_t {
    double now, seen, lowered, expected;
  } cases[] = {
      {2.0, 2.0, 1.25, 1.25},  // nobody wrote in between
      {3.0, 2.0, 1.25, 3.0},   // the UI thread's new setting stays
  };
  for (auto& k : cases) {
    std::atomic<double> pre_volume{k.now};
    g_t::lower_pre_volume(pre_volume, k.seen, k.lowered);
    EXPECT_EQ(pre_volume.load(), k.expected) << k.now;
  }
}

// The clamp is symmetric: -1.3 at 16 bits stores 0x8001, which is -32767, and not 0x8000. The rows
// hold for both roundings, since 0.5 x 8388607 = 4194303.5 goes to 4194304 (0x400000) either way.
TEST_F(engine_steps, quantisers_clamp_at_full_scale_and_store_valid_bits_left_aligned) {
  struct case_t {
    long double x;
    uint32_t valid, container;
    uint32_t stored;
  } cases[] = {
      {1.3L, 16, 16, 0x7FFF},
      {-1.3L, 16, 16, 0x8001},
      {1.3L, 24, 24, 0x7FFFFF},
      {1.3L, 32, 32, 0x7FFFFFFF},
      {-1.3L, 32, 32, 0x80000001},
      // 24 valid bits in a 32-bit container: shifted left by 8, the low byte zero.
      {0.5L, 24, 32, 0x40000000},
      {-0.5L, 24, 32, 0xC0000000},
      {1.3L, 24, 32, 0x7FFFFF00},
      {0.5L, 24, 24, 0x400000},
  };
  for (rounding_t r : {rounding_t::nearest_even, rounding_t::half_away}) {
    for (auto& k : cases) {
      uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
      long double error = 0;
      g_t::quantise(r, out, k.x, k.valid, error, k.container);
      EXPECT_EQ(word_at(out, k.container / 8), k.stored) << double(k.x) << " " << k.valid << "/" << k.container;
      // Only containers under 32 bits leave a spare byte in `out`; for 32 bits this index would
      // lie past the array.
      if (k.container < 32) {
        EXPECT_EQ(out[k.container / 8], 0xAA) << "wrote past the container";
      }
    }
  }
}

TEST_F(engine_steps, the_quantiser_error_holds_the_last_samples_rounding_only) {
  // A constant 0.25 at 16 bits: v = 8191.75 first, then always 8191.5, which rounds to the even 8192.
  long double error = 0;
  uint8_t out[2];
  for (int i = 0; i < 5; ++i) {
    g_t::quantise(rounding_t::nearest_even, out, 0.25L, 16, error, 16);
    EXPECT_EQ(word_at(out, 2), 8192u) << i;
    EXPECT_EQ(error, -0.25L) << i;
  }
}

// The half-away mode adds the signed half and then drops the fraction: 2.5 + 0.5 gives 3, while
// 0.25 + 0.5 = 0.75 gives 0. With a sample of -0.0 the half is subtracted, so a carry of 2.5 gives
// 2.
TEST_F(engine_steps, the_directsound_quantiser_rounds_half_away_from_zero_by_the_samples_sign) {
  // The carried error makes v exact: v = 0 x S + e (+ or - 0.5 by the sign of the sample, zeros included).
  struct case_t {
    long double x, error;
    int32_t nearest_even, half_away;
  } cases[] = {
      {0.0L, 2.5L, 2, 3},   {0.0L, 3.5L, 4, 4},   {-0.0L, -2.5L, -2, -3},
      {-0.0L, 2.5L, 2, 2},  {0.0L, -2.5L, -2, -2}, {0.0L, 0.25L, 0, 0},
  };
  for (auto& k : cases) {
    for (rounding_t r : {rounding_t::nearest_even, rounding_t::half_away}) {
      uint8_t out[2];
      long double error = k.error;
      g_t::quantise(r, out, k.x, 16, error, 16);
      const int32_t expected = r == rounding_t::nearest_even ? k.nearest_even : k.half_away;
      EXPECT_EQ(static_cast<int16_t>(word_at(out, 2)), expected) << double(k.error) << " " << int(r);
      // The sample itself is zero, so the new error is 0 minus the stored value, whatever was
      // carried in.
      EXPECT_EQ(error, static_cast<long double>(-expected)) << double(k.error) << " " << int(r);
    }
  }
}

// The valid bits alone decide this: 20 would fit the 24-bit container passed here, yet all four
// bytes must keep their fill.
TEST_F(engine_steps, valid_bits_other_than_16_24_or_32_write_nothing_and_keep_the_error) {
  for (uint32_t valid : {8u, 20u, 0u}) {
    uint8_t out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    long double error = 0.125L;
    g_t::quantise(rounding_t::nearest_even, out, 0.5L, valid, error, 24);
    EXPECT_EQ(word_at(out, 4), 0xAAAAAAAAu) << valid;
    EXPECT_EQ(error, 0.125L) << valid;
  }
}

// Samples are left-aligned, so widening from 16 to 24 bits multiplies by 256. Narrowing drops low
// bits towards minus infinity, not towards zero: -0x123456 becomes -0x1235.
TEST_F(engine_steps, container_conversion_keeps_sign_and_scale_between_16_24_and_32_bits) {
  struct case_t {
    sample_layout_t from, to;
    int32_t in, out;
  } cases[] = {
      {s16, s24, 0x1234, 0x123400},       {s16, s24, -2, -0x200},
      {s16, s32, 0x7FFF, 0x7FFF0000},     {s16, s24_in_32, -0x8000, int32_t(0x80000000)},
      {s24, s16, 0x123456, 0x1234},       {s24, s16, -0x123456, -0x1235},
      {s24, s32, 0x7FFFFF, 0x7FFFFF00},   {s24, s24_in_32, -1, int32_t(0xFFFFFF00)},
      {s32, s24, 0x12345678, 0x123456},   {s32, s16, int32_t(0x80000000), -0x8000},
      // The source's bits below its valid bits are not part of the sample.
      {s24_in_32, s24, 0x123456FF, 0x123456},
      // The target's bits below its valid bits stay zero.
      {s32, s24_in_32, 0x123456FF, 0x12345600},
  };
  for (auto& k : cases) {
    const std::vector<uint8_t> in = bytes_of({k.in, k.in / -2}, k.from);
    std::vector<uint8_t> out(2 * k.to.container_bits / 8, 0xAA);
    g_t::convert_containers(in.data(), k.from, out.data(), k.to, 2, 1);
    EXPECT_EQ(samples_of(out, k.to)[0], k.out) << std::hex << k.in << " " << k.from.container_bits << "->"
                                                << k.to.container_bits;
    // The output was filled with 0xAA beforehand, so a low byte that the conversion skipped would
    // show up here.
    EXPECT_EQ(word_at(out.data(), k.to.container_bits / 8) & ~g_t::valid_mask(k.to), 0u) << std::hex << k.in;
  }
}

// The result is the requested boost, or full scale divided by the loudest magnitude if that is
// lower: 30000 x 2.0 passes 32767, giving about 1.092. Unlike clip_guard_gain it may fall below
// 1.0, as for -32768. With 24 valid bits in 32, full scale is still the container's 2147483647.
TEST_F(engine_steps, the_integer_pre_volume_guard_scans_every_sample_and_has_no_floor) {
  struct case_t {
    const char* label;
    std::vector<int32_t> samples;
    sample_layout_t layout;
    double pre, expected;
  } cases[] = {
      {"nothing clips", {10000, -10000}, s16, 2.0, 2.0},
      {"one loud sample", {1000, 30000, 1000}, s16, 2.0, 32767.0 / 30000},
      {"the loudest decides", {20000, 30000}, s16, 2.0, 32767.0 / 30000},
      {"negative full scale lowers below 1.0", {-32768}, s16, 1.5, 32767.0 / 32768},
      {"24 valid bits in 32", {0x60000000}, s24_in_32, 2.0, 2147483647.0 / 0x60000000},
  };
  for (auto& k : cases) {
    std::vector<uint8_t> bytes(k.samples.size() * k.layout.container_bits / 8);
    for (size_t i = 0; i < k.samples.size(); ++i)
      g_t::store_sample(bytes.data() + i * k.layout.container_bits / 8, k.samples[i], k.layout);
    EXPECT_EQ(g_t::integer_pre_volume_guard(bytes.data(), uint32_t(k.samples.size()), k.layout, k.pre), k.expected)
        << k.label;
  }
}

TEST_F(engine_steps, the_integer_gain_carries_its_rounding_error_per_channel_and_never_wraps) {
  struct case_t {
    const char* label;
    std::vector<int32_t> frames;  // two channels
    sample_layout_t layout;
    double soft, pre;
    double error_in[2];
    std::vector<int32_t> expected;
    double error_out[2];
  } cases[] = {
      {"halved", {16384, -16384}, s16, 0.5, 1.0, {0, 0}, {8192, -8192}, {0, 0}},
      {"ties to even, error carried", {3, 3, 3, 3}, s16, 0.5, 1.0, {0, 0}, {2, 2, 1, 1}, {0, 0}},
      {"soft then pre", {1000, 0}, s16, 0.5, 1.5, {0, 0}, {750, 0}, {0, 0}},
      // Full scale plus half a step rounds to M + 1, which would wrap to the most negative value.
      {"clamped at the top", {32767, 32767}, s16, 1.0, 1.0, {0.5, 0.25}, {32767, 32767}, {0.5, 0.25}},
      {"clamped at the bottom", {-32768, 0}, s16, 1.0, 1.0, {-0.75, 0}, {-32768, 0}, {-0.75, 0}},
      {"24 in 32 keeps the low byte clear", {0x7FFFFF00, 0x100}, s24_in_32, 1.0, 1.0, {0.5, 0}, {0x7FFFFF00, 0x100},
       {0.5, 0}},
  };
  for (auto& k : cases) {
    const uint32_t bytes = k.layout.container_bits / 8;
    std::vector<uint8_t> data(k.frames.size() * bytes);
    for (size_t i = 0; i < k.frames.size(); ++i) g_t::store_sample(data.data() + i * bytes, k.frames[i], k.layout);
    // integer_gain updates the errors in place, one per channel, so it works on a copy of the
    // row's values.
    double error[2] = {k.error_in[0], k.error_in[1]};
    g_t::integer_gain(data.data(), uint32_t(k.frames.size() / 2), 2, k.layout, k.soft, k.pre, error);
    EXPECT_EQ(samples_of(data, k.layout), k.expected) << k.label;
    EXPECT_EQ(error[0], k.error_out[0]) << k.label;
    EXPECT_EQ(error[1], k.error_out[1]) << k.label;
  }
}

// The scale is 1000 x log10(scalar), so half is -301 and a quarter -602. Zero has no finite
// logarithm and reads as the bottom of the range, -10000.
TEST(output_volume, scalars_and_hundredths_of_a_decibel_convert_as_the_slider_shows_them) {
  struct to_hundredths_t {
    float scalar;
    int32_t hundredths;
  } reads[] = {{0.5f, -301}, {0.0f, -10000}, {1.0f, 0}, {0.25f, -602}};
  for (auto& k : reads) EXPECT_EQ(g_t::scalar_to_hundredths(k.scalar), k.hundredths) << k.scalar;
  struct to_scalar_t {
    int32_t hundredths;
    float scalar;
  } writes[] = {{-301, 0.50003f}, {-10000, 0.0f}, {0, 1.0f}, {500, 1.0f}, {-1000, 0.1f}};
  // Going back is 10^(hundredths / 1000), so -1000 gives 0.1. Settings above 0 are held at 1.0, as
  // the row with 500 shows.
  for (auto& k : writes) EXPECT_NEAR(g_t::hundredths_to_scalar(k.hundredths), k.scalar, 1e-5) << k.hundredths;
  // The formula alone would give 10^-10 here, which the tolerance above would accept, so exact
  // zero needs its own check.
  EXPECT_EQ(g_t::hundredths_to_scalar(-10000), 0.0f);
  EXPECT_EQ(g_t::hundredths_to_scalar(0), 1.0f);
}

}  // namespace
