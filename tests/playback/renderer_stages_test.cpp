// The renderer's sample stages and wire forms on their own: the error-feedback quantiser and gain stages,
// the 80-bit gain stage's limiter, float formats, container moves, the layout of a format and the 32-bit
// media-type record. Test thread (80-bit values under the renderer's x87 control word).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "playback/renderer/gain_stages.h"
#include "playback/renderer/renderer_protocol.h"
#include "tests/playback/renderer_harness.h"

namespace {

using namespace playback_test;
using g_t::float80_t;

constexpr double pi = 3.14159265358979323846;

int32_t read_sample(const uint8_t* p, uint32_t bytes) {
  uint32_t u = 0;
  for (uint32_t b = 0; b < bytes; ++b) u |= uint32_t(p[b]) << (8 * b);
  u <<= 8 * (4 - bytes);
  return static_cast<int32_t>(u) >> (8 * (4 - bytes));
}

// A loud signal with a strong component at the Nyquist frequency, never past 0.9 of full scale.
double nyquist_heavy(int k) { return 0.6 * ((k & 1) ? -1.0 : 1.0) + 0.3 * std::sin(2 * pi * k * 997.0 / 48000.0) + 1e-7; }

TEST(renderer_stages, the_quantiser_carries_its_error_so_that_it_never_leaves_half_a_step) {
  g_t::set_x87_environment();
  struct case_t {
    uint32_t bits, container;
  } cases[] = {{16, 16}, {24, 24}, {24, 32}, {32, 32}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " in " << c.container);
    const long double k = std::ldexp(1.0L, int(c.bits) - 1) - 1;
    float80_t error;
    long double drift = 0, worst_error = 0;
    uint8_t out[4] = {};
    for (int i = 0; i < 1000000; ++i) {
      const float80_t v(nyquist_heavy(i));
      g_t::quantize_sample(v, c.bits, c.container, error, out);
      const int32_t s = read_sample(out, c.container / 8) >> (c.container - c.bits);
      drift += static_cast<long double>(s) - v.v * k;  // what was written less what was wanted, summed
      worst_error = std::max(worst_error, std::fabs(error.v));
    }
    EXPECT_LE(double(worst_error), 0.5 + 1e-9);
    // First-order error feedback: the sum of the differences is the last carried error.
    EXPECT_LE(std::fabs(double(drift)), 0.5 + 1e-6);
  }
}

TEST(renderer_stages, the_quantiser_clamps_to_full_scale_and_starts_its_error_afresh) {
  g_t::set_x87_environment();
  float80_t error(0.4);
  uint8_t out[2];
  g_t::quantize_sample(float80_t(1.5), 16, 16, error, out);
  EXPECT_EQ(read_sample(out, 2), 32767);
  EXPECT_EQ(error.v, 0.0L);
  g_t::quantize_sample(float80_t(-2.0), 16, 16, error, out);
  EXPECT_EQ(read_sample(out, 2), -32767);
}

TEST(renderer_stages, the_80_bit_gain_stage_only_lowers_a_boost_and_never_below_one) {
  g_t::set_x87_environment();
  struct case_t {
    double pre_gain, sample, soft_gain, pre_gain_after, out;
  } cases[] = {
      {0.5, 0.9, 1.0, 0.5, 0.45},   // an attenuation stays
      {2.0, 0.5, 1.0, 2.0, 1.0},    // a boost that keeps a half-scale peak at full scale stays
      {2.0, 1.0, 1.0, 1.0, 1.0},    // a full-scale peak takes the boost back to 1.0
      {2.0, -0.8, 1.0, 1.25, -1.0}, // a loud negative sample lowers it to its own level
      {4.0, 0.5, 1.0, 2.0, 1.0},
      {2.0, 0.25, 0.5, 2.0, 0.25},  // the soft gain comes after the limiter
      {1.0, 1.5, 1.0, 1.0, 1.5},    // no boost, nothing to limit
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pre_gain << " at " << c.sample);
    double pre = c.pre_gain;
    const float80_t out = g_t::dsp_gain(float80_t(c.sample), pre, c.soft_gain);
    EXPECT_DOUBLE_EQ(pre, c.pre_gain_after);
    EXPECT_NEAR(double(out), c.out, 1e-12);
  }
}

TEST(renderer_stages, the_integer_gain_stage_carries_its_error_per_channel) {
  struct case_t {
    uint32_t container, valid;
  } cases[] = {{16, 16}, {24, 24}, {32, 24}, {32, 32}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.valid << " in " << c.container);
    const g_t::wave_format_t f = pcm_format(2, 48000, c.container, c.valid, c.container != c.valid);
    const g_t::sample_layout_t layout = g_t::layout_of(g_t::as_format(f));
    ASSERT_TRUE(layout.usable);
    const uint32_t size = c.container / 8, pad = c.container - c.valid;
    const int frames = 100000;
    std::vector<uint8_t> buffer(size_t(frames) * 2 * size);
    std::vector<int64_t> in(size_t(frames) * 2);
    for (int k = 0; k < frames; ++k)
      for (int ch = 0; ch < 2; ++ch) {
        // Every product by 0.25 lies a quarter above a step: an error left behind would add up.
        const int64_t x = (ch ? -1 : 1) * ((k & 1) ? 5 : 1001);
        in[size_t(k) * 2 + ch] = x;
        const uint32_t u = static_cast<uint32_t>(x << pad);
        for (uint32_t b = 0; b < size; ++b) buffer[(size_t(k) * 2 + ch) * size + b] = uint8_t(u >> (8 * b));
      }
    double errors[16] = {};
    g_t::apply_gain(buffer.data(), frames, layout, 0.25, errors);
    for (int ch = 0; ch < 2; ++ch) {
      double wanted = 0, written = 0;
      for (int k = 0; k < frames; ++k) {
        wanted += in[size_t(k) * 2 + ch] * 0.25;
        written += read_sample(&buffer[(size_t(k) * 2 + ch) * size], size) >> pad;
      }
      EXPECT_LE(std::fabs(written - wanted), 0.5) << "channel " << ch;
      EXPECT_LE(std::fabs(errors[ch]), 0.5);
    }
  }
}

TEST(renderer_stages, float_samples_are_limited_and_scaled_as_floats) {
  const g_t::wave_format_t f = float_mix_format(2, 44100);
  const g_t::sample_layout_t layout = g_t::layout_of(g_t::as_format(f));
  ASSERT_TRUE(layout.usable);
  ASSERT_TRUE(layout.is_float);
  const float samples[4] = {0.5f, -0.25f, 0.8f, -0.1f};
  std::vector<uint8_t> buffer(sizeof samples);
  std::memcpy(buffer.data(), samples, sizeof samples);

  double pre = 2.0;
  g_t::limit_gain(buffer.data(), 2, layout, pre);
  EXPECT_DOUBLE_EQ(pre, 1.0 / 0.8f);  // the loudest sample reaches full scale
  double errors[16] = {};
  g_t::apply_gain(buffer.data(), 2, layout, 0.5, errors);
  float out[4];
  std::memcpy(out, buffer.data(), sizeof out);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(out[i], samples[i] * 0.5f);

  // The DSP's values go into a float container as they are.
  g_t::set_x87_environment();
  float80_t error;
  float stored = 0;
  g_t::store_dsp_sample(float80_t(-0.375), layout, error, reinterpret_cast<uint8_t*>(&stored));
  EXPECT_EQ(stored, -0.375f);
}

TEST(renderer_stages, the_integer_limiter_reads_only_the_valid_bits) {
  struct case_t {
    uint32_t container, valid;
    int32_t stored;
    double pre_gain, pre_gain_after;
  } cases[] = {
      {16, 16, 20000, 2.0, 32767.0 / 20000},
      {16, 16, -20000, 2.0, 32767.0 / 20000},
      {16, 16, 10000, 2.0, 2.0},
      // 24 valid bits in 32: the low byte is padding and does not count.
      {32, 24, int32_t((0x200000u << 8) | 0xFF), 8.0, 2147483647.0 / double(0x200000u << 8)},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.stored);
    const g_t::wave_format_t f = pcm_format(1, 48000, c.container, c.valid, c.container != c.valid);
    uint8_t sample[4];
    std::memcpy(sample, &c.stored, 4);
    double pre = c.pre_gain;
    g_t::limit_gain(sample, 1, g_t::layout_of(g_t::as_format(f)), pre);
    EXPECT_DOUBLE_EQ(pre, c.pre_gain_after);
  }
}

TEST(renderer_stages, samples_move_between_24_bit_containers_with_their_valid_bits) {
  const g_t::wave_format_t packed = pcm_format(2, 48000, 24, 24, true), wide = pcm_format(2, 48000, 32, 24, true);
  const auto from = g_t::layout_of(g_t::as_format(packed)), to = g_t::layout_of(g_t::as_format(wide));
  const uint8_t in[6] = {0x56, 0x34, 0x12, 0x01, 0x00, 0x80};  // 0x123456 and -0x7FFFFF
  uint8_t out[8];
  g_t::move_samples(in, from, out, to, 1);
  int32_t s[2];
  std::memcpy(s, out, 8);
  EXPECT_EQ(s[0], 0x12345600);
  EXPECT_EQ(s[1], int32_t(0x80000100u));
  uint8_t back[6];
  g_t::move_samples(out, to, back, from, 1);
  EXPECT_EQ(std::memcmp(back, in, 6), 0);
}

TEST(renderer_stages, formats_have_the_layout_the_stages_need_or_none) {
  struct case_t {
    const char* name;
    g_t::wave_format_t format;
    bool usable, is_float;
    uint32_t valid;
  } cases[] = {
      {"16-bit PCM", pcm_format(2, 48000, 16), true, false, 16},
      {"24 in 32", pcm_format(2, 48000, 32, 24, true), true, false, 24},
      {"float mix format", float_mix_format(2, 44100), true, true, 32},
      {"8-bit PCM", pcm_format(2, 48000, 8), false, false, 8},
      {"17 channels", pcm_format(17, 48000, 16), false, false, 16},
  };
  g_t::wave_format_t misaligned = pcm_format(2, 48000, 16);
  reinterpret_cast<WAVEFORMATEX*>(misaligned.data())->nBlockAlign = 6;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const auto l = g_t::layout_of(g_t::as_format(c.format));
    EXPECT_EQ(l.usable, c.usable);
    EXPECT_EQ(l.is_float, c.is_float);
    EXPECT_EQ(l.valid_bits, c.valid);
  }
  EXPECT_FALSE(g_t::layout_of(g_t::as_format(misaligned)).usable);
}

TEST(renderer_wire, the_media_type_record_is_read_field_by_field_from_its_32_bit_layout) {
  uint8_t raw[g_t::wire_media_type_bytes];
  for (size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<uint8_t>(i + 1);
  const g_t::wire_media_type_t t = g_t::read_wire_media_type(raw);
  uint32_t u;
  std::memcpy(&u, raw + 32, 4);
  EXPECT_EQ(t.fixed_size_samples, u);
  std::memcpy(&u, raw + 40, 4);
  EXPECT_EQ(t.sample_size, u);
  EXPECT_EQ(std::memcmp(&t.formattype, raw + 44, 16), 0);
  std::memcpy(&u, raw + 64, 4);
  EXPECT_EQ(t.format_bytes, u);  // after the interface slot at 60, before the format slot at 68
  uint8_t again[g_t::wire_media_type_bytes];
  g_t::write_wire_media_type(t, again);
  for (size_t i = 0; i < sizeof raw; ++i) {
    const bool pointer_slot = (i >= 60 && i < 64) || i >= 68;
    EXPECT_EQ(again[i], pointer_slot ? 0 : raw[i]) << i;
  }
}

TEST(renderer_wire, a_format_block_must_hold_its_whole_wave_format) {
  const g_t::wave_format_t ext = pcm_format(2, 48000, 32, 24, true);  // cbSize 22
  struct case_t {
    size_t bytes;
    bool whole;
  } cases[] = {{0, false}, {17, false}, {18, false}, {39, false}, {40, true}, {64, true}};
  std::vector<uint8_t> block(ext);
  block.resize(64);
  for (const case_t& c : cases) EXPECT_EQ(g_t::is_whole_wave_format(block.data(), c.bytes), c.whole) << c.bytes;
  const g_t::wave_format_t plain = pcm_format(2, 48000, 16);
  EXPECT_TRUE(g_t::is_whole_wave_format(plain.data(), 18));
}

}  // namespace
